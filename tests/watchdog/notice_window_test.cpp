// The crash notice window: size, texts, colours, and both ways of closing it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include "stall_notice/notice_window.h"

namespace {

// Generous: waits end as soon as what they wait for has come.
constexpr int WAIT_MS = 60000;

using tovani::NoticeWindow;

// Renders the widget into an image and reads the colour at a point in the widget's own
// coordinates.
QColor pixel(QWidget* w, QPoint at) { return w->grab().toImage().pixelColor(at); }

// One expected label: its text, the colour of its WindowText palette role, its font's point size
// and whether the font is bold.
struct LabelCase {
    QString text;
    QString colour;
    int points;
    bool bold;
};

// Top to bottom, as the user reads them.
const std::vector<LabelCase>& expected_labels() {
    // The list is built once, on first call, which happens inside a test after the QApplication in
    // main exists.
    static const std::vector<LabelCase> labels = {
        {QStringLiteral("  Tovani 已崩溃"), QStringLiteral("#e0e0e0"), 10, true},
        {QStringLiteral("抱歉"), QStringLiteral("#ffffff"), 22, true},
        {QStringLiteral("我们的软件出现了意外"), QStringLiteral("#e8e8e8"), 12, false},
        {QStringLiteral("十分抱歉导致您的项目丢失"), QStringLiteral("#e8e8e8"), 12, false},
        {QStringLiteral("您可以向 Wendle 工作室反馈 bug，\n或发送邮件到：") + QStringLiteral(TOVANI_SUPPORT_EMAIL),
         QStringLiteral("#a0d8ef"), 10, false},
        {QStringLiteral("Wendle 工作室"), QStringLiteral("#888888"), 9, false},
    };
    return labels;
}

class NoticeWindowTest : public ::testing::Test {
protected:
    // Each fixture test works on a window that is shown and exposed, so sizes, positions and grabs
    // come from the laid-out window; a failed wait stops the test.
    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, WAIT_MS));
    }

    // Every fixture test gets a fresh window made with the default constructor; the kept variant
    // is built separately below.
    NoticeWindow window;
};

TEST_F(NoticeWindowTest, IsAFixedDarkWindowTitledTovani) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tovani"));
    EXPECT_EQ(window.size(), QSize(500, 340));
    EXPECT_EQ(window.minimumSize(), QSize(500, 340));
    EXPECT_EQ(window.maximumSize(), QSize(500, 340));
    // Because the minimum and maximum sizes are equal, this resize cannot change the size, and the
    // window stays at 500 x 340.
    window.resize(800, 600);
    EXPECT_EQ(window.size(), QSize(500, 340));

    // Three sample points: (1,1) lies in the title bar, (498,200) near the right edge of the body,
    // and (2,337) three pixels above the bottom, in the bottom bar. The body and the bottom bar
    // share one colour.
    EXPECT_EQ(pixel(&window, {1, 1}), QColor("#1e1e1e")) << "title bar";
    EXPECT_EQ(pixel(&window, {498, 200}), QColor("#2b2b2b")) << "body";
    EXPECT_EQ(pixel(&window, {2, 337}), QColor("#2b2b2b")) << "bottom bar";
}

TEST_F(NoticeWindowTest, ShowsItsTextsInOrderUnclipped) {
    // Only visible labels with text are compared, so empty or hidden labels do not count; they are
    // then ordered by their top edge in window coordinates.
    QList<QLabel*> shown;
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            shown << label;
    std::sort(shown.begin(), shown.end(), [](QLabel* a, QLabel* b) {
        return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });

    const auto& expected = expected_labels();
    // The counts must match before the indexed loop, since shown[i] would otherwise read past the
    // end.
    ASSERT_EQ(shown.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        QLabel* label = shown[qsizetype(i)];
        const LabelCase& want = expected[i];
        SCOPED_TRACE(want.text.toStdString());
        EXPECT_EQ(label->text(), want.text);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(want.colour));
        EXPECT_EQ(label->font().pointSize(), want.points);
        EXPECT_EQ(label->font().bold(), want.bold);
        // A label at least as large as its size hint has not been squeezed, so its text is not
        // clipped; the next check also keeps the whole label inside the window.
        EXPECT_GE(label->width(), label->sizeHint().width());
        EXPECT_GE(label->height(), label->sizeHint().height());
        const QRect inside = QRect(label->mapTo(&window, QPoint()), label->size());
        EXPECT_TRUE(window.rect().contains(inside));
    }

    // The support address sits left of the studio's name, the button at the right.
    QLabel* studio = shown.back();
    QPushButton* button = window.close_btn();
    EXPECT_LT(studio->mapTo(&window, QPoint()).x(), button->mapTo(&window, QPoint()).x());
    // These checks fix the bottom-bar margins: 24 px on the left for the studio's name, 24 px on
    // the right and 16 px at the bottom for the button.
    EXPECT_EQ(studio->mapTo(&window, QPoint()).x(), 24);
    EXPECT_EQ(button->mapTo(&window, QPoint()).x() + button->width(), 500 - 24);
    EXPECT_EQ(button->mapTo(&window, QPoint()).y() + button->height(), 340 - 16);
}

TEST_F(NoticeWindowTest, CloseButtonIsFlatGreyAndLightensUnderThePointer) {
    QPushButton* button = window.close_btn();
    EXPECT_EQ(button->text(), QStringLiteral("关闭该弹窗"));
    EXPECT_EQ(button->font().pointSize(), 10);
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor("#ffffff"));
    EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 40);
    EXPECT_EQ(pixel(button, {1, 1}), QColor("#4a4a4a"));

    // The window is activated first, and the test waits until the button reports underMouse before
    // grabbing, so the hover colour has been applied.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, WAIT_MS));
    QTest::mouseMove(button, button->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->underMouse(); }, WAIT_MS));
    EXPECT_EQ(pixel(button, {1, 1}), QColor("#5a5a5a")) << "hover";
    // The pointer is moved away before the button is pressed, so the pressed shade is checked
    // without hover; it must equal the hover shade.
    QTest::mouseMove(&window, QPoint(250, 100));
    button->setDown(true);
    EXPECT_EQ(pixel(button, {1, 1}), QColor("#5a5a5a")) << "pressed";
    button->setDown(false);
}

// With the work journalled, only the line about the project changes, and it fits.
TEST(NoticeWindowKept, SaysTheWorkIsOfferedAtTheNextStart) {
    // Built with true, the variant for journalled work, outside the fixture and shown by the test
    // itself.
    NoticeWindow kept(true);
    kept.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&kept, WAIT_MS));
    QStringList texts;
    for (QLabel* label : kept.findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;
        texts << label->text();
        if (label->text() == NoticeWindow::kept_text()) {
            EXPECT_GE(label->width(), label->sizeHint().width());
            EXPECT_TRUE(kept.rect().contains(QRect(label->mapTo(&kept, QPoint()), label->size())));
        }
    }
    QStringList want;
    for (const auto& label : expected_labels())
        want << (label.text == NoticeWindow::lost_text() ? NoticeWindow::kept_text() : label.text);
    std::sort(texts.begin(), texts.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(texts, want);
}

// Both ways out close the window, which ends the event loop with status 0.
TEST_F(NoticeWindowTest, ButtonEndsTheLoopWithStatusZero) {
    // A zero-delay timer clicks only once exec has started the loop. The 99 exit fires only if
    // nothing else ends the loop, which makes a hang show up as a wrong status instead of a stuck
    // test.
    QTimer::singleShot(0, &window, [this] { QTest::mouseClick(window.close_btn(), Qt::LeftButton); });
    QTimer::singleShot(WAIT_MS, &window, [] { QApplication::exit(99); });  // a last resort
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(NoticeWindowTest, CloseRequestEndsTheLoopWithStatusZero) {
    // The window system's close control arrives as a spontaneous close request.
    QTimer::singleShot(0, &window, [this] { window.windowHandle()->close(); });
    QTimer::singleShot(WAIT_MS, &window, [] { QApplication::exit(99); });  // a last resort
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace

int main(int argc, char** argv) {
    // Test discovery runs without the test's environment: never look for a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must exist before any test builds a widget. It is created after the
    // platform is chosen and before gtest parses its arguments.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
