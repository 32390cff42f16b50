// The real boxes and file choosers: Chinese texts, and choosers that never
// stall the interface thread. The real watchdog runs in this program: a stall
// of more than five seconds ends it with status 1, which fails the test.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

#include "editor/ui/chooser_model.h"
#include "editor/ui/file_chooser.h"
#include "ui_support.h"
#include "editor/views/property_editors.h"

namespace tovani::testing {
namespace {

const QStringList PROJECT_FILTERS = {QStringLiteral("Tovani 工程 (*.brick)"), QStringLiteral("所有文件 (*)")};

// The modal window the event loop is in, once it is of type T.
template <class T>
T* modal_window() {
    T* window = nullptr;
    wait_until([&] { return (window = qobject_cast<T*>(QApplication::activeModalWidget())) != nullptr; });
    return window;
}

// Runs `drive` inside the next modal window's event loop; the window is closed
// afterwards whatever `drive` did, so a failed check cannot leave the test hanging.
template <class T>
void drive_next(std::function<void(T&)> drive) {
    QTimer::singleShot(0, [drive] {
        T* window = modal_window<T>();
        ASSERT_NE(window, nullptr);
        QPointer<T> guard(window);
        drive(*window);
        if (guard && guard->isVisible()) guard->reject();
    });
}

QStringList button_texts(QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* b : box.buttons()) texts << b->text();
    texts.sort();
    return texts;
}

// Answers the next message box with the button reading `answer`; records its title.
void answer_next_box(const QString& answer, QString* title) {
    drive_next<QMessageBox>([answer, title](QMessageBox& box) {
        *title = box.windowTitle();
        for (QAbstractButton* b : box.buttons())
            if (b->text() == answer) return b->click();
        ADD_FAILURE() << "no button " << answer.toStdString() << " among " << button_texts(box).join(",").toStdString();
    });
}

// QTest types ASCII only.
void type_slowly(QLineEdit* edit, const QString& text) {
    // The chooser follows typing as it does for a user only while the field has the focus.
    QApplication::setActiveWindow(edit->window());
    edit->setFocus();
    EXPECT_TRUE(edit->hasFocus());
    edit->selectAll();
    for (const QChar c : text) {
        QTest::keyClicks(edit, QString(c));
        breathe(80);
    }
}

// Return in the name field, as a user gives it: a completion list still open
// would take the first press.
void press_return(QLineEdit* edit) {
    if (QCompleter* completer = edit->completer()) completer->popup()->hide();
    QTest::keyClick(edit, Qt::Key_Return);
}

// Latin words in what a user reads on `window`: labels, buttons, tool tips and
// column titles. The names the editor itself gives (filters, paths) are not read.
QStringList latin_words(QWidget& window) {
    QStringList texts;
    for (QLabel* l : window.findChildren<QLabel*>())
        if (l->isVisible()) texts << l->text();
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (b->isVisible()) texts << b->text() << b->toolTip();
    for (QHeaderView* h : window.findChildren<QHeaderView*>())
        for (int i = 0; h->model() && i < h->count(); ++i) texts << h->model()->headerData(i, Qt::Horizontal).toString();
    texts << window.windowTitle();
    QStringList words;
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    for (const QString& text : texts)
        for (auto it = word.globalMatch(text); it.hasNext();) words << it.next().captured();
    return words;
}

class DialogsTest : public UiTest {
protected:
    QtDialogs real;
};

TEST_F(DialogsTest, MessageBoxesSpeakChinese) {
    QStringList yes_no, ok;
    drive_next<QMessageBox>([&](QMessageBox& box) {
        yes_no = button_texts(box);
        EXPECT_TRUE(latin_words(box).isEmpty()) << latin_words(box).join(",").toStdString();
    });
    EXPECT_FALSE(real.question((&win()), QStringLiteral("清空"), QStringLiteral("确定把页面清空吗？")));
    EXPECT_EQ(yes_no, QStringList({QStringLiteral("否"), QStringLiteral("是")}));

    QString title;
    answer_next_box(QStringLiteral("是"), &title);
    EXPECT_TRUE(real.question((&win()), QStringLiteral("扩展安全确认"), QStringLiteral("继续吗？")));

    for (const bool error : {false, true}) {
        drive_next<QMessageBox>([&](QMessageBox& box) { ok = button_texts(box); });
        if (error) real.error((&win()), QStringLiteral("保存失败"), QStringLiteral("工程没有保存"));
        else real.information((&win()), QStringLiteral("保存成功"), QStringLiteral("工程已保存"));
        EXPECT_EQ(ok, QStringList({QStringLiteral("确定")})) << error;
    }

    // Boxes that Qt itself opens read the same through its translation.
    drive_next<QMessageBox>([&](QMessageBox& box) { yes_no = button_texts(box); });
    QMessageBox::question((&win()), QStringLiteral("删除"), QStringLiteral("删除吗？"));
    EXPECT_EQ(yes_no, QStringList({QStringLiteral("否"), QStringLiteral("是")}));
}

TEST_F(DialogsTest, ChoosersSpeakChinese) {
    for (const bool save : {true, false}) {
        QStringList words, labels;
        QString accept;
        drive_next<FileChooser>([&](FileChooser& chooser) {
            chooser.setViewMode(QFileDialog::Detail);
            breathe(300);
            words = latin_words(chooser);
            for (QLabel* l : chooser.findChildren<QLabel*>()) labels << l->text();
            accept = chooser.accept_button()->text();
        });
        if (save) real.getSaveFileName((&win()), PROJECT_FILTERS, QStringLiteral("brick"), QStringLiteral("我的网页.brick"));
        else real.getOpenFileName((&win()), PROJECT_FILTERS);
        EXPECT_TRUE(words.isEmpty()) << words.join(",").toStdString();
        EXPECT_TRUE(labels.contains(QStringLiteral("文件名："))) << labels.join(",").toStdString();
        EXPECT_TRUE(labels.contains(QStringLiteral("文件类型：")));
        EXPECT_TRUE(labels.contains(QStringLiteral("查找范围：")));
        EXPECT_EQ(accept, save ? QStringLiteral("保存") : QStringLiteral("打开"));
    }
}

TEST_F(DialogsTest, FileTypesComeFromNamesNotFromContents) {
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return QFileInfo(f.fileName());
    };
    const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    const ChooserIconProvider provider;
    const struct {
        QFileInfo info;
        QString type;
    } cases[] = {
        {write("picture", png), QStringLiteral("文件")},  // reading it would say PNG
        {write("page.html", "<p>"), QMimeDatabase().mimeTypeForName(QStringLiteral("text/html")).comment()},
        {write("我的网页.brick", "{}"), QStringLiteral("Tovani 工程")},
        {QFileInfo(dir.filePath(QStringLiteral("pipe"))), QStringLiteral("特殊文件")},
        {QFileInfo(dir.path()), QStringLiteral("文件夹")},
    };
    for (const auto& c : cases) EXPECT_EQ(provider.type(c.info), c.type) << c.info.fileName().toStdString();
}

// The chooser at /proc (whose kmsg blocks any reader until the kernel speaks)
// and at a folder holding a pipe: typing, listing and closing keep the
// interface thread free, and neither special file can be chosen.
TEST_F(DialogsTest, ChoosersAtProcAndAtAPipeKeepTheEditorAlive) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.brick"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QFile(dir.filePath(QStringLiteral("plain.brick"))).open(QIODevice::WriteOnly);

    const struct {
        QString folder, name, refusal;
    } cases[] = {
        {QStringLiteral("/proc"), QStringLiteral("kmsg"), QStringLiteral("不能选择这个位置")},
        {dir.path(), QStringLiteral("pipe.brick"), QStringLiteral("不能选择这个文件")},
    };
    for (const auto& c : cases) {
        for (const bool save : {true, false}) {
            QStringList listed;
            QString refusal;
            drive_next<FileChooser>([&](FileChooser& chooser) {
                chooser.setViewMode(QFileDialog::Detail);
                chooser.selectNameFilter(PROJECT_FILTERS[1]);
                type_slowly(chooser.name_edit(), c.folder + QStringLiteral("/"));  // the completion lists it
                press_return(chooser.name_edit());  // goes into the folder
                breathe(1500);  // a watchdog check has passed
                const QString expected = c.folder == dir.path() ? QStringLiteral("plain.brick") : QStringLiteral("kmsg");
                wait_until([&] {  // the listing is done
                    const QAbstractItemModel* rows = chooser.findChild<QTreeView*>()->model();
                    const QModelIndex root = chooser.findChild<QTreeView*>()->rootIndex();
                    listed.clear();
                    for (int i = 0; i < rows->rowCount(root); ++i) listed << rows->index(i, 0, root).data().toString();
                    return listed.contains(expected);
                });
                type_slowly(chooser.name_edit(), c.name);
                answer_next_box(QStringLiteral("确定"), &refusal);
                press_return(chooser.name_edit());
                breathe(200);
            });
            const QString chosen =
                save ? real.getSaveFileName((&win()), PROJECT_FILTERS, QStringLiteral("brick"), QStringLiteral("我的网页.brick"))
                     : real.getOpenFileName((&win()), PROJECT_FILTERS);
            EXPECT_TRUE(chosen.isEmpty()) << chosen.toStdString();
            EXPECT_EQ(refusal, c.refusal) << c.folder.toStdString() << " save=" << save;
            if (c.folder == dir.path()) {
                EXPECT_TRUE(listed.contains(QStringLiteral("plain.brick"))) << listed.join(",").toStdString();
                EXPECT_FALSE(listed.contains(QStringLiteral("pipe.brick")));
            } else {
                EXPECT_TRUE(listed.contains(QStringLiteral("kmsg")));  // listed, never read
            }
        }
    }
    breathe(1200);  // a last watchdog check while closed choosers wind down
}

TEST_F(DialogsTest, SavingOverAFileAsksFirst) {
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("old.brick"));
    QFile(existing).open(QIODevice::WriteOnly);
    for (const bool replace : {false, true}) {
        QString question;
        bool still_open = false;
        drive_next<FileChooser>([&](FileChooser& chooser) {
            type_slowly(chooser.name_edit(), existing);
            answer_next_box(replace ? QStringLiteral("是") : QStringLiteral("否"), &question);
            press_return(chooser.name_edit());
            breathe(200);
            still_open = chooser.isVisible();
        });
        const QString chosen = real.getSaveFileName((&win()), PROJECT_FILTERS, QStringLiteral("brick"), QString());
        EXPECT_EQ(question, QStringLiteral("文件已存在"));
        EXPECT_EQ(still_open, !replace);
        EXPECT_EQ(chosen, replace ? existing : QString());
    }
}

// A FUSE mount whose daemon never answers: every look at it blocks until the
// mount is gone. Mounted in a namespace of this thread's own, so nothing
// outlives the test program.
class DeadMount {
public:
    explicit DeadMount(const QString& path) : path_(QFile::encodeName(path)) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
        fd_ = open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd_ < 0 || mkdir(path_.constData(), 0700) != 0) return;
        const QByteArray options = "fd=" + QByteArray::number(fd_) + ",rootmode=40000,user_id=0,group_id=0";
        mounted_ = mount("tovani-test", path_.constData(), "fuse", 0, options.constData()) == 0;
    }
    ~DeadMount() { end(); }
    bool mounted() const { return mounted_; }
    // Closing the device fails every waiting look at once.
    void end() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        if (mounted_) umount2(path_.constData(), MNT_DETACH);
        mounted_ = false;
    }

private:
    QByteArray path_;
    int fd_ = -1;
    bool mounted_ = false;
};

TEST_F(DialogsTest, AMountThatNeverAnswersStallsNeitherTypingNorClosing) {
    QTemporaryDir dir;
    const QString mount_point = dir.filePath(QStringLiteral("share"));
    DeadMount dead(mount_point);
    if (!dead.mounted()) GTEST_SKIP() << "needs root and /dev/fuse";

    QString complaint;
    bool accept_enabled = true;
    QPointer<FileChooser> stuck;
    drive_next<FileChooser>([&](FileChooser& chooser) {
        stuck = &chooser;
        chooser.setDirectory(dir.path());  // its listing thread now waits on the mount for ever
        breathe(300);
        type_slowly(chooser.name_edit(), mount_point + QStringLiteral("/page.brick"));
        accept_enabled = chooser.accept_button()->isEnabled();
        answer_next_box(QStringLiteral("确定"), &complaint);
        press_return(chooser.name_edit());
        breathe(200);
    });
    EXPECT_TRUE(real.getSaveFileName((&win()), PROJECT_FILTERS, QStringLiteral("brick"), QString()).isEmpty());
    EXPECT_FALSE(accept_enabled);
    EXPECT_EQ(complaint, QStringLiteral("位置没有响应"));
    breathe(1200);  // a watchdog check after closing
    EXPECT_FALSE(stuck.isNull()) << "deleting it would have waited for the mount";
    dead.end();
    breathe(600);
    EXPECT_TRUE(stuck.isNull()) << "once the mount is gone the chooser goes too";
}

TEST_F(DialogsTest, TheColourPickerIsTransientForTheMainWindow) {
    win().stage_view()->property_editors()->pick_color(doc().root_id(), "bgcolor");
    settle();
    QWidget* picker = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("选一个颜色")) picker = w;
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowType(), Qt::Dialog);
    EXPECT_FALSE(picker->isModal());
    ASSERT_NE(picker->windowHandle(), nullptr);
    EXPECT_EQ(picker->windowHandle()->transientParent(), (&win())->windowHandle());
    picker->close();
}

}  // namespace
}  // namespace tovani::testing
