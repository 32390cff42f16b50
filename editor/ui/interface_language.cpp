#include "editor/ui/interface_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

namespace tovani {
namespace {

// Qt's Chinese texts, with the keyboard letter dropped from button texts:
// "是" rather than "是(&Y)", as the editor's own boxes write them.
class InterfaceTexts : public QTranslator {
public:
    explicit InterfaceTexts(QObject* parent) : QTranslator(parent) {}

    bool load_qt(const QLocale& locale) {
        return qt_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }

    bool isEmpty() const override { return qt_.isEmpty(); }

    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
        QString text = qt_.translate(context, source, disambiguation, n);
        if (is_button_text(context, source)) text.remove(keyboard_letter());
        return text;
    }

private:
    static bool is_button_text(const char* context, const char* source) {
        const QLatin1String ctx(context), src(source);
        // Every standard button of message boxes and button rows comes from here.
        if (ctx == QLatin1String("QPlatformTheme")) return true;
        // The chooser's own texts for its main button.
        return ctx == QLatin1String("QFileDialog") &&
               (src == QLatin1String("&Open") || src == QLatin1String("&Save") || src == QLatin1String("&Choose"));
    }

    static const QRegularExpression& keyboard_letter() {
        static const QRegularExpression pattern(QStringLiteral("\\(&[^)]\\)"));
        return pattern;
    }

    QTranslator qt_;
};

}  // namespace

void install_interface_language() {
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    QLocale::setDefault(chinese);
    // Owned by the application object; it must live as long as the widgets.
    auto* texts = new InterfaceTexts(QCoreApplication::instance());
    if (texts->load_qt(chinese)) QCoreApplication::installTranslator(texts);
}

}  // namespace tovani
