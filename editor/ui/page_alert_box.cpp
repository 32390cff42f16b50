// The box of a preview page's alert(), confirm() or prompt(). The page's
// process waits for it, but the editor does not: the box is not modal, so the
// stage stays usable and closing the editor is not refused while it is up (a
// modal box would block the main window's close). The call waits in a local
// loop, which ends with the box, with its window (closed or gone: the answer
// is "取消"), or when the application quits.

#include <algorithm>
#include <functional>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "editor/ui/dialogs.h"
#include "editor/ui/widget_style.h"

namespace tovani {
namespace {

// A page may ask with a text of megabytes; laying that out would hold the
// window. The box shows its beginning, as browsers do.
constexpr qsizetype SHOWN_TEXT_CHARS = 3000;

QString shown_text(const QString& text) {
    if (text.size() <= SHOWN_TEXT_CHARS) return text;
    return text.left(SHOWN_TEXT_CHARS) + QStringLiteral("…");
}

class PageBoxDialog final : public QDialog {
public:
    PageBoxDialog(const PageBox& box, QWidget* parent) : QDialog(parent) {
        setWindowTitle(box.title);
        setAccessibleName(box.title);
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowModality(Qt::NonModal);

        auto* icon = new QLabel(this);
        const QStyle::StandardPixmap kind =
            box.kind == PageBox::Kind::Alert ? QStyle::SP_MessageBoxInformation : QStyle::SP_MessageBoxQuestion;
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(kind, nullptr, this).pixmap(size, size));
        icon->setAlignment(Qt::AlignTop);

        // The page's words as plain text: mark-up in them is not the editor's.
        auto* text = new QLabel(shown_text(box.text), this);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setMinimumWidth(char_width(text, 36));

        auto* column = new QVBoxLayout;
        column->addWidget(text);
        if (box.kind == PageBox::Kind::Prompt) {
            entry_ = new QLineEdit(this);
            entry_->setMaxLength(std::max<qsizetype>(entry_->maxLength(), box.value.size()));
            entry_->setText(box.value);
            entry_->selectAll();
            entry_->setAccessibleName(box.text.isEmpty() ? QStringLiteral("回答") : shown_text(box.text));
            column->addWidget(entry_);
        }
        if (box.offer_silence) {
            silence_ = new QCheckBox(QStringLiteral("不再显示这个网页的提示"), this);
            column->addWidget(silence_);
        }
        auto* row = new QHBoxLayout;
        row->addWidget(icon);
        row->addLayout(column, 1);

        auto* buttons = new QDialogButtonBox(this);
        QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
        ok->setDefault(true);
        if (box.kind != PageBox::Kind::Alert) buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(row);
        layout->addWidget(buttons);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        if (entry_) entry_->setFocus();
        else ok->setFocus();
    }

    PageBoxAnswer answer() const {
        PageBoxAnswer answer;
        answer.accepted = result() == QDialog::Accepted;
        if (answer.accepted && entry_) answer.value = entry_->text();
        answer.silence = silence_ && silence_->isChecked();
        return answer;
    }

private:
    QLineEdit* entry_ = nullptr;
    QCheckBox* silence_ = nullptr;
};

// Calls `closed` when the watched window is closed or hidden by the program
// (a minimised window is hidden by the system, which is no close).
class WindowWatch final : public QObject {
public:
    WindowWatch(QWidget* window, std::function<void()> closed) : closed_(std::move(closed)) {
        if (window) window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide && !event->spontaneous()) closed_();
        return false;
    }

private:
    std::function<void()> closed_;
};

}  // namespace

PageBoxAnswer QtDialogs::page_box(QWidget* parent, const PageBox& request) {
    QWidget* window = parent ? parent->window() : nullptr;
    // A page whose editor is closing hears "取消" without a box.
    if (QCoreApplication::closingDown() || (window && !window->isVisible())) return {};

    QPointer<PageBoxDialog> box = new PageBoxDialog(request, window);
    PageBoxAnswer answer;
    QEventLoop loop;
    const QMetaObject::Connection finished = QObject::connect(box, &QDialog::finished, &loop, [&] {
        answer = box->answer();
        loop.quit();
    });
    QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    const WindowWatch watch(window, [&] { loop.quit(); });
    box->show();
    loop.exec();
    // Ended by the window or the application: the box goes, and the answer
    // stays "取消".
    QObject::disconnect(finished);
    if (box) box->close();
    return answer;
}

}  // namespace tovani
