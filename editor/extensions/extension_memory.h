#pragma once
// The extensions the editor has loaded, remembered in the user's data folder:
// a copy of each script's text, where it came from, when it was loaded and
// the block types it defined. A project or a recovered journal whose blocks
// need an extension that is not loaded can then name it and load it again
// (after the usual safety question) without the user finding the file or
// address once more. Project files stay as they are.

#include <string>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tovani {

struct RememberedExtension {
    QString code_path;  // the copy of the script's text
    QString source;     // as the safety question names it ("本地文件：…", "线上网址：…")
    QDateTime loaded_at;
    QStringList types;
};

class ExtensionMemory {
public:
    explicit ExtensionMemory(QString folder = default_folder()) : folder_(std::move(folder)) {}
    // "extensions" in the editor's data folder.
    static QString default_folder();

    const QString& folder() const { return folder_; }
    void set_folder(const QString& folder) { folder_ = folder; }

    // Keeps the script and what it defined; the same text is kept once, with
    // its latest source and time. A failure to write loses only the memory.
    void remember(const std::string& code, const QString& source, const std::vector<std::string>& types) const;

    // The remembered extensions that define any of `types`, newest first.
    std::vector<RememberedExtension> defining(const std::vector<std::string>& types) const;

private:
    QString folder_;
};

}  // namespace tovani
