#pragma once
// The application object: owns the page tree, the loaded extensions, the
// generated page and every widget of the main window. Its methods are spread
// over the folders that own each concern (panels, projects, extensions); this
// header is the one place that lists them.

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QString>

#include "editor/core/brick_tree.h"
#include "editor/core/catalogue.h"
#include "editor/core/dialogs.h"
#include "editor/generator/extension_record.h"

class QButtonGroup;
class QEvent;
class QFrame;
class QLabel;
class QMouseEvent;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class QWidget;

namespace tovani {

class RightPane;
class WheelRedirect;
class WheelSink;

class App : public QObject {
    Q_OBJECT

public:
    // Builds the main window inside `root`, draws the palette and the stage,
    // then starts the heartbeat and the watchdog.
    explicit App(QMainWindow* root, std::unique_ptr<Dialogs> dialogs = nullptr);
    ~App() override;

    // ---- model ----
    QMainWindow* root;
    BrickTree tree;                  // root_brick and selected live here
    ExtensionRecords extensions;     // loaded extensions, load order
    std::string _current_html;       // the last page that generated without failure
    std::atomic<double> _heartbeat{0.0};

    // ---- palette drag state ----
    std::optional<std::string> _drag_type;
    bool _drag_moved = false;
    QPointer<QWidget> _drag_win;

    // ---- widgets (owned by their parents) ----
    QLabel* hint = nullptr;
    QLabel* left_title = nullptr;
    QButtonGroup* cat_group = nullptr;  // the category radio buttons
    QString cat_var = QStringLiteral("结构");  // the chosen category
    QWidget* catbar = nullptr;
    QRadioButton* cat_ext_btn = nullptr;  // "扩展", hidden until an extension registers
    QWidget* palette_area = nullptr;
    QScrollArea* pal_canvas = nullptr;
    QWidget* palette = nullptr;
    QFrame* ext_panel = nullptr;          // empty and hidden; the extension panel fills it
    bool _ext_panel_built = false;
    QScrollArea* canvas = nullptr;
    QWidget* stage = nullptr;
    QPlainTextEdit* code = nullptr;      // the code pane, in right_pane
    RightPane* right_pane = nullptr;     // the tabs "代码" / "预览"

    Dialogs& dialogs() { return *dialogs_; }
    void set_dialogs(std::unique_ptr<Dialogs> dialogs);

    // ---- tree edits: forward to the tree, refresh when it asks ----
    void _add_to_slot(Brick& brick, const std::string& slot_name, const std::string& btype);
    void _select(Brick& brick);
    void _remove(Brick& brick);
    void _move(Brick& brick, int delta);
    void _add_to_selected(const std::string& btype);

    // ---- toolbar commands ----
    void preview();
    void save_project();
    void open_project();
    void export_html();
    void load_demo();
    void clear();
    void _test_crash();
    void _show_ext_manager();  // the extension panel takes this over

    // ---- main window ----
    void _build_ui();
    void _on_wheel(int delta);
    void _on_palette_wheel(int delta);
    void _bind_wheel(QWidget* widget);

    // ---- palette and dragging ----
    void _choose_category(const QString& category);
    void _render_palette();
    void _drag_start(QMouseEvent* event, const std::string& btype);
    void _drag_motion(QMouseEvent* event);
    void _drag_end(QMouseEvent* event);

    // ---- stage ----
    void _refresh();
    void _render_brick(QWidget* parent, Brick& brick, int depth);
    void _render_slot(QWidget* parent, Brick& brick, const std::string& slot_name, const std::string& slot_label,
                      const std::vector<std::string>& allowed);
    void _show_add_menu(QWidget* widget, Brick& brick, const std::string& slot_name,
                        const std::vector<std::string>& allowed);

    // ---- property editors ----
    void _render_prop(QWidget* parent, Brick& brick, const std::string& key, const std::string& label,
                      const std::string& kind);
    void _set_prop(Brick& brick, const std::string& key, const std::string& val);
    void _pick_color(Brick& brick, const std::string& key);

    // ---- page and liveness ----
    void _update_code();
    void _heartbeat_tick();

private:
    void apply(const EditOutcome& outcome);
    void clear_drag_ghost();
    void render_unknown_brick(QWidget* parent, Brick& brick, int depth);

    std::unique_ptr<Dialogs> dialogs_;
    WheelRedirect* stage_wheel_ = nullptr;
    WheelRedirect* palette_wheel_ = nullptr;
    WheelSink* palette_wheel_sink_ = nullptr;
};

}  // namespace tovani
