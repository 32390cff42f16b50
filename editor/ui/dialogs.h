#pragma once
// The editor's modal questions, message boxes, file choosers and the browser
// opener behind one interface, so tests can answer them by script.

#include <QString>
#include <QStringList>

class QUrl;
class QWidget;

namespace tovani {

// The "all files" choice of the file choosers. "*" rather than "*.*": here
// "*.*" would hide every name without a dot.
inline QString all_files_filter() { return QStringLiteral("所有文件 (*)"); }

// What a web page in the preview asks the user.
struct PageBox {
    enum class Kind { Alert, Confirm, Prompt };
    Kind kind = Kind::Alert;
    QString title;
    QString text;
    QString value;               // the answer a prompt offers at first
    bool offer_silence = false;  // also offer "不再显示这个网页的提示"
};

// The user's answer. A box closed otherwise than by "确定" (with "取消", Esc,
// its close button, or with the editor's window) is "取消".
struct PageBoxAnswer {
    bool accepted = false;  // "确定"
    QString value;          // a prompt's entry, when accepted
    bool silence = false;   // the user took "不再显示这个网页的提示"
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // True on "yes"; false on "no" or when the box is closed.
    // Return answers "no" unless `yes_is_default`.
    virtual bool question(QWidget* parent, const QString& title, const QString& text, bool yes_is_default = false) = 0;
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
    // A box a web page in the preview asks for: its alert(), confirm() or
    // prompt(). The page waits for the answer; the editor does not.
    virtual PageBoxAnswer page_box(QWidget* parent, const PageBox& box) = 0;

    // The chosen path, or the empty text when cancelled. `filters` in the
    // order shown, e.g. "Tovani 工程 (*.brick)".
    virtual QString getOpenFileName(QWidget* parent, const QStringList& filters) = 0;
    // `default_suffix` is added to a name typed without one.
    virtual QString getSaveFileName(QWidget* parent, const QStringList& filters, const QString& default_suffix,
                                    const QString& initial_name) = 0;

    // Hands the address to the default browser without waiting. False when
    // no browser could be started.
    virtual bool openUrl(const QUrl& url) = 0;
};

// The real boxes and choosers, with Chinese buttons and labels; the choosers
// are safe for the interface thread (file_chooser.h).
class QtDialogs : public Dialogs {
public:
    bool question(QWidget* parent, const QString& title, const QString& text, bool yes_is_default = false) override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void error(QWidget* parent, const QString& title, const QString& text) override;
    // Not modal: the editor, and closing it, go on while the box is up
    // (page_alert_box.cpp).
    PageBoxAnswer page_box(QWidget* parent, const PageBox& box) override;
    QString getOpenFileName(QWidget* parent, const QStringList& filters) override;
    QString getSaveFileName(QWidget* parent, const QStringList& filters, const QString& default_suffix,
                            const QString& initial_name) override;
    bool openUrl(const QUrl& url) override;
};

}  // namespace tovani
