/*
 * Builds the crash notice from three regions stacked top to bottom. A dark title bar comes first.
 * Then a body with the apology, a line saying whether the work was kept or lost, and a feedback
 * line. Last comes a bottom row with a grey signature and the close button. Each region is a
 * QFrame whose style sheet is scoped by its object name, so the frame's background does not carry
 * down to its labels; the labels set their own colour and background. The window size is fixed,
 * and the close button closes the window.
 */
#include "stall_notice/notice_window.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovani {

namespace {

// A fixed window of 500 × 340 pixels; it does not grow to fit its text.
constexpr int WIDTH = 500;
constexpr int HEIGHT = 340;

// Plain point sizes: the notice keeps the toolkit's own scale.
QFont yahei(int points, bool bold = false) {
    QFont font(QStringLiteral("微软雅黑"), points, bold ? QFont::Bold : QFont::Normal);
    // The sans-serif hint lets the font lookup fall back to a sans-serif face where the named
    // family is missing.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont consolas(int points, bool bold = false) {
    QFont font(QStringLiteral("Consolas"), points, bold ? QFont::Bold : QFont::Normal);
    // The TypeWriter hint makes a missing family fall back to a monospaced face.
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QLabel* make_label(const QString& text, const QString& colour, const QString& background, const QFont& font,
                   QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // The background repeats the region's own colour, so a label paints over the frame without
    // showing a different shade.
    label->setStyleSheet(QStringLiteral("color: %1; background: %2;").arg(colour, background));
    label->setFont(font);
    return label;
}

QFrame* make_region(const char* name, const QString& background, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    // An ID selector such as "#body { background: #2b2b2b; }" matches only this frame and not its
    // child widgets, which a bare background rule would also style.
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(QLatin1String(name), background));
    return frame;
}

}  // namespace

NoticeWindow::NoticeWindow(bool work_kept, QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Tovani"));
    setFixedSize(WIDTH, HEIGHT);
    setObjectName(QStringLiteral("notice"));
    setStyleSheet(QStringLiteral("#notice { background: #2b2b2b; }"));
    // A plain QWidget paints its style-sheet background only with this attribute; without it, the
    // #notice grey would not show.
    setAttribute(Qt::WA_StyledBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(build_title_bar());
    // Stretch 1 gives the body whatever height is left of the 340 after the title bar and the
    // bottom row.
    layout->addWidget(build_body(work_kept), 1);
    layout->addWidget(build_bottom());
}

QWidget* NoticeWindow::build_title_bar() {
    const QString dark = QStringLiteral("#1e1e1e");
    QFrame* title_bar = make_region("title_bar", dark, this);
    auto* layout = new QHBoxLayout(title_bar);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->addWidget(make_label(QStringLiteral("  Tovani 已崩溃"), QStringLiteral("#e0e0e0"), dark,
                                 consolas(10, true), title_bar));
    layout->addStretch(1);
    return title_bar;
}

QWidget* NoticeWindow::build_body(bool work_kept) {
    const QString grey = QStringLiteral("#2b2b2b");
    QFrame* body = make_region("body", grey, this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(0);

    layout->addWidget(make_label(QStringLiteral("抱歉"), QStringLiteral("#ffffff"), grey, yahei(22, true), body));

    // An empty line of the default font, only for its height.
    auto* gap = new QLabel(QString(), body);
    // The height of one line in the default font, so the gap follows the toolkit's font and not a
    // fixed pixel count.
    gap->setFixedHeight(gap->fontMetrics().height());
    layout->addWidget(gap);

    const QString light = QStringLiteral("#e8e8e8");
    layout->addWidget(make_label(QStringLiteral("我们的软件出现了意外"), light, grey, yahei(12), body));
    layout->addSpacing(2);
    // The constructor's flag picks this one line; the rest of the body is the same in both cases.
    layout->addWidget(make_label(work_kept ? kept_text() : lost_text(), light, grey, yahei(12), body));
    layout->addSpacing(12);

    const QString feedback = QStringLiteral("您可以向 Wendle 工作室反馈 bug，\n或发送邮件到：")
                             + QStringLiteral(TOVANI_SUPPORT_EMAIL);
    QLabel* feedback_label = make_label(feedback, QStringLiteral("#a0d8ef"), grey, yahei(10), body);
    // Plain text, so the feedback string is never read as rich text, and it sits at the top left
    // of its label.
    feedback_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    feedback_label->setTextFormat(Qt::PlainText);
    layout->addWidget(feedback_label);

    // The stretch keeps the text at the top of the body when there is height to spare.
    layout->addStretch(1);
    return body;
}

QWidget* NoticeWindow::build_bottom() {
    const QString grey = QStringLiteral("#2b2b2b");
    QFrame* bottom = make_region("bottom", grey, this);
    auto* layout = new QHBoxLayout(bottom);
    // No top margin and 16 at the bottom, to match the body's 24-pixel side margins.
    layout->setContentsMargins(24, 0, 24, 16);

    layout->addWidget(make_label(QStringLiteral("Wendle 工作室"), QStringLiteral("#888888"), grey, consolas(9), bottom));
    layout->addStretch(1);

    close_btn_ = new QPushButton(QStringLiteral("关闭该弹窗"), bottom);
    close_btn_->setObjectName(QStringLiteral("close_btn"));
    close_btn_->setFont(yahei(10));
    close_btn_->setFlat(true);
    close_btn_->setCursor(Qt::PointingHandCursor);
    // Hover and pressed share one lighter grey; with no border, the flat button shows only its
    // filled padding.
    close_btn_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #4a4a4a; color: #ffffff; border: none; padding: 6px 20px; }"
        "QPushButton:hover, QPushButton:pressed { background: #5a5a5a; color: #ffffff; }"));
    // Closing this only window ends the application's event loop, and main then returns status 0.
    connect(close_btn_, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(close_btn_);
    return bottom;
}

}  // namespace tovani
