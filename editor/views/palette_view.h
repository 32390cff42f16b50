#pragma once
// The palette: a search field, the category tabs and, below them, the blocks
// of the chosen category as coloured labels. A click on a label places the
// block next to the selection by smart placement. A drag onto the stage
// shows where the block will land and puts it there (the stage's drag of a
// card does this for both); let go anywhere else, smart placement places
// it. Text in the search field lists the matching blocks of every
// category instead; Up/Down choose one, Return adds it, Shift+F1 asks what
// it is, Esc goes back. A right click on a label offers "这是什么？".

#include <optional>
#include <string>

#include <QPointer>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QLineEdit;
class QMouseEvent;
class QRadioButton;
class QScrollArea;

namespace tovani {

class CardDrag;
class Document;
class BlockCatalogue;
class WheelSink;

class PaletteView : public QWidget {
    Q_OBJECT

public:
    PaletteView(Document& doc, BlockCatalogue& catalogue, QWidget* parent);

    Document& document() const { return doc_; }
    const QString& category() const { return current_category_; }

Q_SIGNALS:
    // A block was clicked or dragged onto the stage: the keys should go to
    // its new card, not stay in an entry that had them.
    void placedByPointer();

public:
    void choose_category(const QString& category);
    void render_palette();

    // The search field above the tabs, and the result chosen by Up/Down
    // (-1 when the palette shows a category).
    QLineEdit* search_field() const { return search_; }
    int chosen_result() const { return chosen_; }
    // Moves the chosen result by `step`; Return adds it as a click would.
    void choose_result(int step);
    void add_chosen_result();
    // F1 in the search field: "这是什么？" of the chosen result.
    void help_on_chosen_result();
    void end_search();

    // The tab bar and the scrolling list below it.
    QWidget* catbar() const { return catbar_; }
    QWidget* palette_area() const { return palette_area_; }
    QScrollArea* canvas() const { return canvas_; }
    QWidget* palette() const { return palette_; }
    QButtonGroup* cat_group() const { return cat_group_; }
    QRadioButton* extension_tab() const { return extension_tab_; }

    // Where a dragged block is shown its place on the stage and dropped.
    void set_stage_drop(CardDrag* drop);

    // A gesture on a palette label: press picks the type, motion shows the
    // ghost, release places the block.
    void drag_start(const std::string& btype, QWidget* label);
    void drag_motion(QMouseEvent* event);
    void drag_end(const QPoint& global);
    const std::optional<std::string>& drag_type() const { return drag_type_; }
    QWidget* drag_win() const { return drag_win_; }

private:
    void build_catbar();
    void build_search();
    bool searching() const;
    void on_catalogue_changed();
    void clear_drag_ghost();

    Document& doc_;
    BlockCatalogue& catalogue_;
    QString current_category_ = QStringLiteral("结构");
    QLineEdit* search_ = nullptr;
    int chosen_ = -1;
    QWidget* catbar_ = nullptr;
    QButtonGroup* cat_group_ = nullptr;
    QRadioButton* extension_tab_ = nullptr;  // "扩展", hidden until an extension registers
    QWidget* palette_area_ = nullptr;
    QScrollArea* canvas_ = nullptr;
    QWidget* palette_ = nullptr;
    WheelSink* wheel_sink_ = nullptr;

    std::optional<std::string> drag_type_;
    QPointer<QWidget> drag_label_;
    bool drag_moved_ = false;
    QPointer<CardDrag> drop_;
    QPointer<QWidget> drag_win_;
};

}  // namespace tovani
