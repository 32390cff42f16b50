#pragma once
// The main window: the toolbar, built from one table of actions, and the
// three panes (palette, stage, code) over one document.
//
// The window owns the extensions, the document and the views. An edit
// flows one way: a view calls the document, the document pushes an undo
// command, the command changes the tree through the document's primitives,
// and the document's signals bring every view up to date and generate the
// page. The toolbar's commands (save, open, preview, ...) live here too.

#include <functional>
#include <memory>

#include <QMainWindow>

#include "editor/ui/dialogs.h"

class QColor;
class QLabel;
class QAction;
class QTimer;
class QSplitter;

namespace tovani {

class BlockCatalogue;
class CodePane;
class Document;
class Extensions;
class FindBar;
class LeftPane;
class PageBuilder;
class RightPane;
class StageView;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // `dialogs` answers the boxes and choosers (the real ones by default).
    explicit MainWindow(std::unique_ptr<Dialogs> dialogs = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    Document& document() const { return *doc_; }
    PageBuilder& pages() const { return *pages_; }
    BlockCatalogue& catalogue() const { return *catalogue_; }
    Extensions& extensions() const { return *extensions_; }
    Dialogs& dialogs() const { return *dialogs_; }
    LeftPane* left_pane() const { return left_; }
    StageView* stage_view() const { return stage_; }
    // The find bar above the stage (Ctrl+F).
    FindBar* find_bar() const { return find_bar_; }
    CodePane* code_pane() const;
    RightPane* right_pane() const { return right_; }
    QLabel* hint() const { return hint_; }
    // The lasting warning beside the hint (hidden while there is none).
    QLabel* warning() const { return warning_; }

    // A note in the hint for a few seconds; failures still take its place.
    void show_note(const QString& text);
    // The same for an edit that was refused ("放不进去：…"), in orange.
    void show_refusal(const QString& title, const QString& text);
    // A warning that stays until it is taken back with an empty text.
    void show_warning(const QString& text);

    // ---- toolbar commands ----
    void preview();
    // The toolbar's save: asks for a name, writes, says where.
    void save_project();
    // Ctrl+S: writes to the project's file at once when it has one (after an
    // open or a save), else as save_project.
    void save();
    // Ctrl+Shift+S: as save_project, whatever file the project has.
    void save_as();
    // The file the project was opened from or last saved to; empty for none.
    const QString& current_file() const;
    // Work restored from a journal goes on with the project file it belonged
    // to: Ctrl+S writes it, when it is still a file this user can write
    // (else Ctrl+S asks for a name, as for new work).
    void resume_file(const QString& path);
    void open_project();
    // Opens the project at `path`; a file that cannot be read gets the "打开失败" box.
    void open_path(const QString& path);
    void export_html();
    void load_demo();
    void clear();
    void undo();
    void redo();
    void test_crash();
    void show_ext_manager();
    // F1: the window's keys, grouped by where they work.
    void show_key_sheet();

protected:
    // A save under way finishes before the window goes.
    void closeEvent(QCloseEvent* event) override;

Q_SIGNALS:
    // An open, the sample page or a clear is about to replace the tree (which
    // may hold unsaved work; undo brings it back).
    void replacingWork();

private:
    QWidget* build_toolbar(QWidget* central);
    QWidget* build_panes(QWidget* central);
    void add_keyboard_commands();
    // A command of the window with its keys (none for a button's own action when the keys do another).
    QAction* add_command(const QString& text, const QList<QKeySequence>& keys, void (MainWindow::*command)());
    void show_title();
    // Saves the project to `path`, then runs `saved`; a save that fails gets
    // the box that says why.
    void write_project(const QString& path, const std::function<void()>& saved);
    // Returns once a save under way has ended, behind the busy window.
    void wait_for_save();
    // Ends a note in the hint before its time (a save's progress).
    void end_note();
    void show_failure(const QString& message);
    void show_passing(const QString& text, const QColor& colour);
    void clear_failure();

    std::unique_ptr<Dialogs> dialogs_;
    BlockCatalogue* catalogue_ = nullptr;
    Extensions* extensions_ = nullptr;
    Document* doc_ = nullptr;
    PageBuilder* pages_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* warning_ = nullptr;
    QTimer* note_timer_ = nullptr;
    QWidget* toolbar_ = nullptr;
    QAction* undo_action_ = nullptr;
    QAction* redo_action_ = nullptr;
    LeftPane* left_ = nullptr;
    StageView* stage_ = nullptr;
    FindBar* find_bar_ = nullptr;
    RightPane* right_ = nullptr;
};

}  // namespace tovani
