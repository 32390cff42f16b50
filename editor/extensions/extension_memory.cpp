/*
 * Keeps a copy of each loaded extension script in a folder, named by a hash of its text, with a
 * JSON file beside it that holds its source, load time and block types. remember writes this pair
 * of files. defining reads every JSON file back and returns those whose types overlap the
 * requested ones, newest first. The two methods share only the folder and the naming of the pair.
 */
#include "editor/extensions/extension_memory.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include "editor/projects/text_file.h"

namespace tovani {

QString ExtensionMemory::default_folder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("extensions"));
}

void ExtensionMemory::remember(const std::string& code, const QString& source,
                               const std::vector<std::string>& types) const {
    // Nothing is kept for a script that defined no type, or when the folder cannot be made.
    if (types.empty() || !QDir().mkpath(folder_)) return;
    // The first 32 hex digits of the SHA-256 of the text: the same text always maps to the same
    // pair of files, so loading it again overwrites its source and time.
    const QString name = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(code), QCryptographicHash::Sha256).toHex().left(32));
    QJsonArray type_list;
    for (const std::string& type : types) type_list.append(QString::fromStdString(type));
    const QJsonObject about{{QStringLiteral("source"), source},
                            {QStringLiteral("loaded_at"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs)},
                            {QStringLiteral("types"), type_list}};
    const QDir dir(folder_);
    try {
        // The script is written before its description, and defining lists only descriptions whose
        // script file exists.
        write_text_file_atomically(dir.filePath(name + QStringLiteral(".py")).toStdString(), code);
        write_text_file_atomically(dir.filePath(name + QStringLiteral(".json")).toStdString(),
                                   QJsonDocument(about).toJson().toStdString());
    } catch (const std::exception&) {
        // Only the memory is lost; the extension is loaded.
    }
}

std::vector<RememberedExtension> ExtensionMemory::defining(const std::vector<std::string>& types) const {
    std::vector<RememberedExtension> found;
    const QDir dir(folder_);
    for (const QString& about_name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile about_file(dir.filePath(about_name));
        if (!about_file.open(QIODevice::ReadOnly)) continue;
        // An unreadable or malformed description yields an empty object, hence no types, so it is
        // never returned.
        const QJsonObject about = QJsonDocument::fromJson(about_file.readAll()).object();
        RememberedExtension remembered;
        // chopped(5) drops ".json" to name the script file beside it.
        remembered.code_path = dir.filePath(about_name.chopped(5) + QStringLiteral(".py"));
        remembered.source = about.value(QStringLiteral("source")).toString();
        remembered.loaded_at = QDateTime::fromString(about.value(QStringLiteral("loaded_at")).toString(), Qt::ISODateWithMs);
        for (const auto& type : about.value(QStringLiteral("types")).toArray()) remembered.types << type.toString();
        const bool useful = std::any_of(types.begin(), types.end(), [&](const std::string& type) {
            return remembered.types.contains(QString::fromStdString(type));
        });
        if (useful && QFile::exists(remembered.code_path)) found.push_back(std::move(remembered));
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.loaded_at > b.loaded_at; });
    return found;
}

}  // namespace tovani
