// Moving cards by drag and drop, the card menu, the clipboard between two
// editors, the block search and the warnings on misplaced bricks, through
// real mouse and key events.
#include <functional>
#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QTest>
#include <QUndoStack>

#include "editor/projects/project_file.h"
#include "editor/views/brick_clipboard.h"
#include "editor/views/card_drag.h"
#include "tests/support/mixed_page.h"
#include "tree_picture.h"
#include "ui_support.h"
#include "tests/support/builtin_catalogue.h"

namespace tovani::testing {
namespace {

// A tall window, so every card of the small pages below is in view and the
// pointer stays away from the edges that scroll; active, for the keys.
class MovesTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        win().resize(1280, 1900);
        ASSERT_TRUE(activate_window());
        settle();
    }
    void TearDown() override {
        QApplication::clipboard()->clear();
        win().resize(1280, 800);
        UiTest::TearDown();
    }
};

// Types only: "div(body:[br]) hr" for the page's body.
std::string shape(const BrickIds& list) {
    std::string out;
    for (BrickId id : list) {
        const Brick& b = doc_at(id);
        if (!out.empty()) out += " ";
        out += b.btype;
        std::string inner;
        for (const auto& [name, children] : b.slots)
            if (!children.empty()) inner += (inner.empty() ? "" : ",") + name + ":[" + shape(children) + "]";
        if (!inner.empty()) out += "(" + inner + ")";
    }
    return out;
}
std::string body_shape() { return shape(*doc().root().slot("body")); }
std::string tree_picture() { return picture(doc().bricks(), doc().root()); }
// The project form of a brick of the document.
std::string text_of(BrickId b) { return project_text(doc().bricks(), doc_at(b)); }

CardFrame* card_of(BrickId b) { return win().stage_view()->card_of(b); }
SlotFrame* slot_frame(BrickId b, const char* title) {
    for (SlotFrame* frame : slot_frames(card_of(b)))
        if (frame->title() == QStringLiteral(" ") + QString::fromUtf8(title)) return frame;
    return nullptr;
}

// The mouse as the window system gives it: press, motion and release go to
// the window, which hands them to the pressed widget while the button is down.
QPoint in_window(QWidget* w, QPoint p) { return w->mapTo(&win(), p); }
void press_at(QWidget* w, QPoint p) { QTest::mousePress(win().windowHandle(), Qt::LeftButton, {}, in_window(w, p)); }
void move_to(QWidget* w, QPoint p) { QTest::mouseMove(win().windowHandle(), in_window(w, p)); }
void release_at(QWidget* w, QPoint p) {
    QTest::mouseRelease(win().windowHandle(), Qt::LeftButton, {}, in_window(w, p));
    settle();
}

// Presses the title of `card`, moves past the drag distance and then to
// `to` in `over`; releases there unless told not to.
void drag_card(CardFrame* card, QWidget* over, QPoint to, bool release = true) {
    CardHead* head = card_head(card);
    const QPoint start = head->title_rect().center();
    press_at(head, start);
    move_to(head, start + QPoint(3, 12));
    move_to(over, to);
    if (release) release_at(over, to);
    settle();
}

// page.body: [div{body: [br]}, hr, section{}], page.onload: [alert]
struct Page {
    BrickId div;
    BrickId br;
    BrickId hr;
    BrickId section;
    BrickId alert;
};
Page build_page() {
    const BrickId page = doc().root_id();
    doc().add_to_slot(page, "body", "div");
    Page p{};
    p.div = doc().selected_id();
    doc().add_to_slot(p.div, "body", "br");
    p.br = doc().selected_id();
    doc().add_to_slot(page, "body", "hr");
    p.hr = doc().selected_id();
    doc().add_to_slot(page, "body", "section");
    p.section = doc().selected_id();
    doc().add_to_slot(page, "onload", "alert");
    p.alert = doc().selected_id();
    doc().undo_stack()->clear();
    settle();
    return p;
}

struct DragCase {
    const char* name;
    // The card to drag, and the widget and point to let go of it.
    std::function<void(const Page&)> gesture;
    const char* body_after;  // the page's body afterwards; "" for no change
};

const DragCase DRAGS[] = {
    {"into another slot",
     [](const Page& p) {
         SlotFrame* body = slot_frame(p.div, "里面放");
         drag_card(card_of(p.hr), body, body->add_button_rect().center());
     },
     "div(body:[br hr]) section"},
    {"before a sibling",
     [](const Page& p) {
         CardHead* head = card_head(card_of(p.div));
         drag_card(card_of(p.section), head, head->title_rect().center());
     },
     "section div(body:[br]) hr"},
    {"after a sibling",
     [](const Page& p) {
         CardFrame* hr = card_of(p.hr);
         drag_card(card_of(p.div), hr, QPoint(hr->width() / 2, hr->height() - 6));
     },
     "hr div(body:[br]) section"},
    {"into an empty slot",
     [](const Page& p) {
         SlotFrame* body = slot_frame(p.section, "里面放");
         drag_card(card_of(p.hr), body, body->frame_rect().center());
     },
     "div(body:[br]) section(body:[hr])"},
    {"out of a box to the end of the page",
     [](const Page& p) {
         SlotFrame* body = slot_frame(doc().root_id(), "页面里放");
         drag_card(card_of(p.br), body, body->add_button_rect().center());
     },
     "div hr section br"},
    {"refused: into its own subtree",
     [](const Page& p) {
         SlotFrame* body = slot_frame(p.div, "里面放");
         drag_card(card_of(p.div), body, body->add_button_rect().center(), false);
         EXPECT_FALSE(win().stage_view()->card_drag()->target().has_value()) << "nothing offered";
         EXPECT_FALSE(win().stage_view()->card_drag()->mark()->isVisible());
         release_at(body, body->add_button_rect().center());
     },
     ""},
    {"refused: a slot of another category",
     [](const Page& p) {
         SlotFrame* body = slot_frame(p.section, "里面放");
         drag_card(card_of(p.alert), body, body->frame_rect().center());
     },
     ""},
    // The page's body around the box would take it: the slot aimed at decides.
    {"refused: a slot of another category inside one that takes it",
     [](const Page& p) {
         SlotFrame* leave = slot_frame(p.section, "鼠标离开");
         drag_card(card_of(p.br), leave, leave->frame_rect().center(), false);
         const CardDrag* drag = win().stage_view()->card_drag();
         const QString why = QStringLiteral("「换行」是结构积木，「鼠标离开」里只能放动作积木。");
         EXPECT_FALSE(drag->target().has_value()) << "nothing offered";
         EXPECT_FALSE(drag->mark()->isVisible());
         EXPECT_EQ(drag->refusal(), why);
         release_at(leave, leave->frame_rect().center());
         EXPECT_EQ(win().hint()->text(), QStringLiteral("放不进去：") + why);
         EXPECT_TRUE(dialogs().boxes.empty()) << "the hand stays on the mouse: no box";
     },
     ""},
    {"refused: outside any slot",
     [](const Page& p) { drag_card(card_of(p.hr), palette_label(QStringLiteral("段落")), QPoint(10, 10)); }, ""},
    {"Esc",
     [](const Page& p) {
         SlotFrame* body = slot_frame(p.section, "里面放");
         drag_card(card_of(p.hr), body, body->frame_rect().center(), false);
         EXPECT_TRUE(win().stage_view()->card_drag()->target().has_value()) << "the empty slot is offered";
         QTest::keyClick(&win(), Qt::Key_Escape);
         EXPECT_FALSE(win().stage_view()->card_drag()->active());
         release_at(body, body->frame_rect().center());
     },
     ""},
};

TEST_F(MovesTest, DragMovesThroughRealMouseEventsAndOneUndoRestores) {
    for (const DragCase& c : DRAGS) {
        SCOPED_TRACE(c.name);
        doc().start_fresh();
        const Page p = build_page();
        const std::string before = tree_picture();
        const std::string shape_before = body_shape();

        c.gesture(p);
        EXPECT_FALSE(win().stage_view()->card_drag()->active());
        EXPECT_FALSE(win().stage_view()->card_drag()->mark()->isVisible());
        EXPECT_EQ(broken_links(doc().bricks(), doc().root()), "");
        if (!*c.body_after) {
            EXPECT_EQ(tree_picture(), before);
            EXPECT_EQ(doc().undo_stack()->count(), 0);
            continue;
        }
        EXPECT_EQ(body_shape(), c.body_after);
        EXPECT_EQ(doc().undo_stack()->count(), 1) << "one move is one step";
        // The stage shows the tree: every card under its brick's parent's card.
        for (BrickId id : win().stage_view()->stage_order()) {
            const Brick& b = doc_at(id);
            CardFrame* card = card_of(id);
            ASSERT_NE(card, nullptr) << b.btype.str();
            if (b.parent) EXPECT_TRUE(card_of(b.parent)->isAncestorOf(card)) << b.btype.str();
        }
        doc().undo_stack()->undo();
        settle();
        EXPECT_EQ(tree_picture(), before);
        EXPECT_EQ(body_shape(), shape_before);
    }
}

// The line stands where the card will land: above the card whose upper
// half is under the pointer, below the last one past the middle of every card.
TEST_F(MovesTest, TheLineShowsWhereTheCardWillLand) {
    Page p{};  // built afresh for each case
    QWidget* stage = win().stage_view()->stage();
    const auto top_of = [stage](BrickId b) { return card_of(b)->mapTo(stage, QPoint(0, 0)).y(); };
    const auto bottom_of = [stage](BrickId b) {
        CardFrame* card = card_of(b);
        return card->mapTo(stage, QPoint(0, card->height())).y();
    };
    const struct {
        const char* name;
        std::function<QPoint(QWidget*&)> aim;  // a point in the widget it sets
        std::function<int()> line_y;           // where the line stands on the stage
        std::size_t gap;
        const char* body_after;
    } cases[] = {
        {"upper half of the rule",
         [&](QWidget*& w) { w = card_of(p.hr); return QPoint(w->width() / 2, 4); },
         [&] { return top_of(p.hr); }, 1, "div br hr section"},
        {"lower half of the rule",
         [&](QWidget*& w) { w = card_of(p.hr); return QPoint(w->width() / 2, w->height() - 4); },
         [&] { return top_of(p.section); }, 2, "div hr br section"},
        {"the page's add button, after the last card",
         [&](QWidget*& w) {
             SlotFrame* body = slot_frame(doc().root_id(), "页面里放");
             w = body;
             return body->add_button_rect().center();
         },
         [&] { return bottom_of(p.section); }, 3, "div hr section br"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc().start_fresh();
        p = build_page();
        QWidget* over = nullptr;
        const QPoint at = c.aim(over);
        drag_card(card_of(p.br), over, at, false);
        const CardDrag* drag = win().stage_view()->card_drag();
        ASSERT_TRUE(drag->target().has_value());
        EXPECT_EQ(drag->target()->parent, doc().root_id());
        EXPECT_EQ(drag->target()->gap, c.gap);
        ASSERT_TRUE(drag->mark()->isVisible());
        EXPECT_EQ(drag->mark_rect().height(), 3);
        EXPECT_NEAR(drag->mark_rect().center().y(), c.line_y(), 1);
        release_at(over, at);
        EXPECT_EQ(body_shape(), c.body_after);
    }
}


// A block dragged from the palette takes the card drag's way onto the
// stage: the same line, the same refusals; let go where no slot is, smart
// placement puts it next to the selection (the box here).
TEST_F(MovesTest, APaletteBlockLandsWhereItIsDropped) {
    Page p{};  // built afresh for each case
    const struct {
        const char* name;
        std::function<QPoint(QWidget*&)> aim;  // a point in the widget it sets
        std::optional<std::size_t> gap;        // the place the line marks, if any
        const char* body_after;                // "" for no change
        const char* hint;                      // the refusal in the toolbar's hint, or ""
    } cases[] = {
        {"between the rule and the section",
         [&](QWidget*& w) { w = card_of(p.hr); return QPoint(w->width() / 2, w->height() - 4); }, 2,
         "div(body:[br]) hr p section", ""},
        {"into an empty slot",
         [&](QWidget*& w) {
             SlotFrame* body = slot_frame(p.section, "里面放");
             w = body;
             return body->frame_rect().center();
         },
         0, "div(body:[br]) hr section(body:[p])", ""},
        {"a slot that refuses it",
         [&](QWidget*& w) {
             SlotFrame* leave = slot_frame(p.section, "鼠标离开");
             w = leave;
             return leave->frame_rect().center();
         },
         std::nullopt, "", "放不进去：「段落」是结构积木，「鼠标离开」里只能放动作积木。"},
        {"the page's head, outside every slot",
         [&](QWidget*& w) {
             CardHead* head = card_head(card_of(doc().root_id()));
             w = head;
             return head->title_rect().center();
         },
         std::nullopt, "div(body:[br p]) hr section", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc().start_fresh();
        p = build_page();
        doc().select(p.div);
        settle();
        const std::string before = tree_picture();
        const QString hint_before = win().hint()->text();

        PaletteLabel* label = palette_label(QStringLiteral("段落"));
        press_at(label, QPoint(10, 10));
        move_to(label, QPoint(30, 20));
        QWidget* over = nullptr;
        const QPoint at = c.aim(over);
        move_to(over, at);
        ASSERT_NE(palette_view()->drag_win(), nullptr) << "the ghost follows";
        const CardDrag* drag = win().stage_view()->card_drag();
        EXPECT_EQ(drag->mark()->isVisible(), c.gap.has_value());
        if (c.gap) {
            ASSERT_TRUE(drag->target().has_value());
            EXPECT_EQ(drag->target()->gap, *c.gap);
        }
        release_at(over, at);

        EXPECT_EQ(palette_view()->drag_win(), nullptr);
        EXPECT_FALSE(drag->active());
        EXPECT_FALSE(drag->mark()->isVisible());
        EXPECT_TRUE(dialogs().boxes.empty());
        EXPECT_EQ(win().hint()->text(), *c.hint ? QString::fromUtf8(c.hint) : hint_before);
        if (!*c.body_after) {
            EXPECT_EQ(tree_picture(), before);
            EXPECT_EQ(doc().undo_stack()->count(), 0);
            continue;
        }
        EXPECT_EQ(body_shape(), c.body_after);
        EXPECT_EQ(doc_at(doc().selected_id()).btype, "p");
        ASSERT_NE(card_of(doc().selected_id()), nullptr);
        EXPECT_EQ(doc().undo_stack()->count(), 1) << "one step";
        doc().undo_stack()->undo();
        settle();
        EXPECT_EQ(tree_picture(), before);
    }

    // Esc while dragging: nothing lands, and the ghost goes.
    doc().start_fresh();
    p = build_page();
    const std::string before = tree_picture();
    PaletteLabel* label = palette_label(QStringLiteral("段落"));
    CardFrame* hr = card_of(p.hr);
    press_at(label, QPoint(10, 10));
    move_to(label, QPoint(30, 20));
    move_to(hr, QPoint(hr->width() / 2, 4));
    EXPECT_TRUE(win().stage_view()->card_drag()->mark()->isVisible());
    QTest::keyClick(&win(), Qt::Key_Escape);
    EXPECT_EQ(palette_view()->drag_win(), nullptr);
    release_at(hr, QPoint(hr->width() / 2, 4));
    EXPECT_EQ(tree_picture(), before);
}

TEST_F(MovesTest, AShortPressStillJustSelects) {
    const Page p = build_page();
    const std::string before = tree_picture();
    CardHead* head = card_head(card_of(p.hr));
    press_at(head, head->title_rect().center());
    move_to(head, head->title_rect().center() + QPoint(1, 1));
    release_at(head, head->title_rect().center() + QPoint(1, 1));
    EXPECT_EQ(doc().selected_id(), p.hr);
    EXPECT_EQ(tree_picture(), before);
    EXPECT_EQ(doc().undo_stack()->count(), 0);
}

TEST_F(MovesTest, AButtonWithActionsAndStylesMovesWholeAndCtrlZMovesItBack) {
    const Page p = build_page();
    const BrickId page = doc().root_id();
    doc().add_to_slot(page, "body", "button");
    const BrickId button = doc().selected_id();
    doc().add_to_slot(button, "onclick", "alert");
    doc().set_prop(doc().selected_id(), "msg", "你好", Document::PropEdit::Choice);
    doc().add_to_slot(button, "style", "bold");
    doc().add_to_slot(button, "style", "bg-color");
    doc().set_prop(button, "text", "点我", Document::PropEdit::Choice);
    doc().undo_stack()->clear();
    settle();
    const std::string before = tree_picture();
    const std::string saved_button = text_of(button);

    SlotFrame* target = slot_frame(p.section, "里面放");
    drag_card(card_of(button), target, target->frame_rect().center());
    ASSERT_EQ(doc_at(button).parent, p.section);
    EXPECT_EQ(text_of(button), saved_button);
    EXPECT_EQ(doc().selected_id(), button);
    EXPECT_NE(page_html().find("点我"), std::string::npos);

    win().stage_view()->setFocus();
    QTest::keyClick(&win(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(tree_picture(), before);
    EXPECT_EQ(doc_at(button).parent, page);
    EXPECT_TRUE(card_of(page)->isAncestorOf(card_of(button)));
}

TEST_F(MovesTest, TheIndicatorPrefersTheRightContainer) {
    // A row dragged over a cell: the cell's row would take it, the table is where it belongs.
    const BrickId page = doc().root_id();
    doc().add_to_slot(page, "body", "table");
    const BrickId table = doc().selected_id();
    doc().add_to_slot(table, "rows", "tr");
    const BrickId row = doc().selected_id();
    doc().add_to_slot(row, "cells", "td");
    const BrickId cell = doc().selected_id();
    doc().add_to_slot(page, "body", "tr");
    const BrickId loose = doc().selected_id();
    settle();
    EXPECT_EQ(card_head(card_of(loose))->warning(), QStringLiteral("表格行要放在表格里"));
    EXPECT_EQ(card_head(card_of(row))->warning(), QString());

    CardHead* cell_head = card_head(card_of(cell));
    drag_card(card_of(loose), cell_head, cell_head->title_rect().center(), false);
    const auto& target = win().stage_view()->card_drag()->target();
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->parent, table);
    EXPECT_EQ(target->slot, "rows");
    EXPECT_TRUE(win().stage_view()->card_drag()->mark()->isVisible());
    release_at(cell_head, cell_head->title_rect().center());
    EXPECT_EQ(doc_at(loose).parent, table);
    EXPECT_EQ(card_head(card_of(loose))->warning(), QString()) << "the moved card follows its new place";
}

// On a large page the dragged card scrolls out of reach and is no longer
// drawn; the drag goes on, and the place far below counts the children that
// are not drawn either.
TEST_F(MovesTest, ADragOnALargePageCarriesACardFarDown) {
    doc().replace_root(doc_mixed_page(2000), QStringLiteral("打开工程"));
    doc().undo_stack()->clear();
    settle();
    StageView* stage = win().stage_view();
    const BrickIds& body = *doc().root().slot("body");
    const BrickId body_first = body.front();
    const std::size_t m = body.size() - 3;
    const BrickId below = body[m + 1];

    CardHead* head = card_head(card_of(body_first));
    const QPoint start = head->title_rect().center();
    press_at(head, start);
    move_to(head, start + QPoint(3, 12));
    ASSERT_TRUE(stage->card_drag()->active());
    CardFrame* target = stage->reveal(below);  // the wheel or the edge would scroll there too
    ASSERT_NE(target, nullptr);
    settle();
    EXPECT_EQ(card_of(body_first), nullptr) << "the dragged card is out of reach";
    target = card_of(below);
    move_to(target, QPoint(target->width() / 2, 1));
    release_at(target, QPoint(target->width() / 2, 1));

    EXPECT_FALSE(stage->card_drag()->active());
    EXPECT_EQ(doc_at(body_first).parent, doc().root_id());
    EXPECT_EQ(doc().bricks().index_in_parent(doc_at(body_first)), m);
    EXPECT_EQ(doc().bricks().index_in_parent(doc_at(below)), m + 1);
    EXPECT_EQ(doc().undo_stack()->count(), 1);
}

TEST_F(MovesTest, MisplacedBricksAreFlaggedAndThePageStaysAsItIs) {
    const struct {
        const char* btype;
        const char* warning;
    } cases[] = {{"li", "列表项要放在列表里"}, {"tr", "表格行要放在表格里"}, {"td", "单元格要放在表格行里"},
                 {"option", "选项要放在下拉选择里"}, {"p", ""}};
    for (const auto& c : cases) {
        doc().start_fresh();
        doc().add_to_slot(doc().root_id(), "body", c.btype);
        settle();
        CardHead* head = card_head(card_of(doc().selected_id()));
        EXPECT_EQ(head->warning(), QString::fromUtf8(c.warning)) << c.btype;
        EXPECT_EQ(head->warning_rect().isEmpty(), !*c.warning);
        // The page is generated as before: the tag where the brick is.
        EXPECT_NE(pages().page().find(std::string("<") + c.btype), std::string::npos) << c.btype;
    }
}

// ---- clipboard ----

void press_on_stage(Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
    win().stage_view()->setFocus();
    QTest::keyClick(&win(), key, mods);
    settle();
}

BrickId build_button() {
    doc().add_to_slot(doc().root_id(), "body", "button");
    const BrickId button = doc().selected_id();
    doc().set_prop(button, "text", "提交 \"表单\"", Document::PropEdit::Choice);
    doc().add_to_slot(button, "onclick", "get-input");
    doc().add_to_slot(button, "style", "bold");
    doc().add_to_slot(doc().root_id(), "body", "input");
    doc().set_prop(doc().selected_id(), "name", "名字", Document::PropEdit::Choice);
    doc().select(button);
    doc().undo_stack()->clear();
    settle();
    return button;
}

TEST_F(MovesTest, CopyInOneEditorAndPasteInAnotherGivesTheSameSubtree) {
    const BrickId button = build_button();
    press_on_stage(Qt::Key_C);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(QString::fromLatin1(BRICK_MIME_TYPE)).toStdString(), text_of(button));
    EXPECT_EQ(data->text().toStdString(), text_of(button));
    EXPECT_EQ(doc().undo_stack()->count(), 0) << "copying is no edit";

    // A second editor's document takes it through the real clipboard.
    Document other(catalogue());
    const auto other_first = [&] {
        return project_text(other.bricks(), other.bricks().at(other.root().slot("body")->front()));
    };
    paste_brick(other);
    ASSERT_EQ(other.root().slot("body")->size(), 1u);
    EXPECT_EQ(other_first(), text_of(button));
    EXPECT_EQ(other.selected_id(), other.root().slot("body")->front());
    other.undo_stack()->undo();
    EXPECT_TRUE(other.root().slot("body")->empty());

    // Plain text from elsewhere (another program) is read the same way.
    QApplication::clipboard()->setText(QString::fromStdString(text_of(button)));
    paste_brick(other);
    EXPECT_EQ(other_first(), text_of(button));

    // In the same editor, Ctrl+V places it by smart placement: a structure
    // block next to a selected button goes to the end of the page's body.
    press_on_stage(Qt::Key_V);
    const BrickIds& body = *doc().root().slot("body");
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(text_of(body.back()), text_of(button));
    EXPECT_NE(body.back(), button);
    EXPECT_EQ(doc().selected_id(), body.back());
    EXPECT_EQ(doc().undo_stack()->count(), 1);
}

TEST_F(MovesTest, PastingAnythingButABrickIsRefusedAndChangesNothing) {
    build_button();
    const std::string before = tree_picture();
    std::string deep;
    for (int i = 0; i < MAX_BRICK_DEPTH + 1; ++i) deep += R"({"btype": "div", "slots": {"body": [)";
    deep += R"({"btype": "br"})";
    for (int i = 0; i < MAX_BRICK_DEPTH + 1; ++i) deep += "]}}";
    const struct {
        const char* name;
        std::string text;
        const char* says;
        bool as_brick_type = false;  // raw bytes under the editor's own type
    } cases[] = {
        {"plain words", "你好，世界", "剪贴板里不是积木"},
        {"JSON that is no brick", R"({"name": "x"})", "剪贴板里不是积木"},
        {"an unknown type", R"({"btype": "rocket"})", "剪贴板里不是积木：未知的积木类型：rocket"},
        {"too deep", deep, "剪贴板里不是积木：积木一层套一层，超过了 200 层"},
        {"a byte-order mark", "\xEF\xBB\xBF{\"btype\": \"p\"}", "剪贴板里不是积木", true},
        {"not UTF-8", "{\"btype\": \"p\", \"props\": {\"text\": \"caf\xE9\"}}", "剪贴板里不是积木", true},
        {"nothing", "", "剪贴板里没有积木"},
        {"a whole page", R"({"btype": "page"})", "「我的页面」不能放进别的积木里"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs().boxes.clear();
        if (c.as_brick_type) {
            auto* data = new QMimeData();
            data->setData(QString::fromLatin1(BRICK_MIME_TYPE), QByteArray::fromStdString(c.text));
            QApplication::clipboard()->setMimeData(data);
        } else {
            QApplication::clipboard()->setText(QString::fromStdString(c.text));
        }
        press_on_stage(Qt::Key_V);
        ASSERT_EQ(dialogs().boxes.size(), 1u);
        EXPECT_EQ(dialogs().boxes[0].kind, QStringLiteral("information"));
        EXPECT_TRUE(dialogs().boxes[0].text.startsWith(QString::fromUtf8(c.says))) << dialogs().boxes[0].text.toStdString();
        // Plain words for the user: never what a JSON reader says.
        EXPECT_FALSE(dialogs().boxes[0].text.contains(QStringLiteral("JSON"))) << dialogs().boxes[0].text.toStdString();
        EXPECT_EQ(tree_picture(), before);
        EXPECT_EQ(doc().undo_stack()->count(), 0);
    }
    EXPECT_EQ(dialogs().boxes[0].title, QStringLiteral("放不进去"));
}

TEST_F(MovesTest, DuplicateAndCutAreOneStepEach) {
    const BrickId button = build_button();
    const std::string original = text_of(button);
    press_on_stage(Qt::Key_D);
    // The page's body as it is after each step.
    const auto body = [] { return doc_slot(doc().root_id(), "body"); };
    ASSERT_EQ(body().size(), 3u);
    EXPECT_EQ(body()[0], button);
    EXPECT_EQ(text_of(body()[1]), original) << "right after the original, names kept as they are";
    EXPECT_EQ(doc().selected_id(), body()[1]);
    EXPECT_EQ(doc_at(body()[2]).btype, "input");
    EXPECT_EQ(doc().undo_stack()->count(), 1);

    press_on_stage(Qt::Key_X);
    EXPECT_EQ(body().size(), 2u);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), original);
    EXPECT_EQ(doc().undo_stack()->count(), 2);
    doc().undo_stack()->undo();
    doc().undo_stack()->undo();
    EXPECT_EQ(body().size(), 2u);
    EXPECT_EQ(text_of(body()[0]), original);

    // The page is never duplicated or cut.
    doc().select(doc().root_id());
    const int steps = doc().undo_stack()->index();
    press_on_stage(Qt::Key_D);
    press_on_stage(Qt::Key_X);
    EXPECT_EQ(doc().undo_stack()->index(), steps);
}

TEST_F(MovesTest, TheCardMenuOffersTheCommandsAndThePageOnlyPaste) {
    const BrickId button = build_button();
    const QStringList help{QString(), QStringLiteral("这是什么？")};  // after a separator
    const QStringList pictures{QString(), QStringLiteral("复制为图片"), QStringLiteral("存为图片…")};
    const QStringList folds{QString(), QStringLiteral("全部折叠"), QStringLiteral("全部展开")};
    EXPECT_EQ(menu_of(card_of(doc().root_id())), QStringList{QStringLiteral("粘贴")} + help + folds + pictures);
    choose_in_menu(QStringLiteral("粘贴"));  // an empty clipboard: a notice, nothing else
    EXPECT_EQ(doc().undo_stack()->count(), 0);

    doc().select(doc().root_id());
    const QStringList card_tools{QString(), QStringLiteral("折叠"), QStringLiteral("添加注释"), QStringLiteral("停用积木")};
    EXPECT_EQ(menu_of(card_of(button)), (QStringList{QStringLiteral("复制"), QStringLiteral("剪切"), QStringLiteral("粘贴"),
                                                    QStringLiteral("创建副本"), QStringLiteral("删除")} +
                                         help + card_tools + pictures));
    EXPECT_EQ(doc().selected_id(), button) << "the right click selects the card";
    choose_in_menu(QStringLiteral("复制"));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), text_of(button));
    menu_of(card_of(button));
    choose_in_menu(QStringLiteral("创建副本"));
    EXPECT_EQ(doc().root().slot("body")->size(), 3u);
    menu_of(card_of(doc().selected_id()));
    choose_in_menu(QStringLiteral("删除"));
    EXPECT_EQ(doc().root().slot("body")->size(), 2u);
}

// ---- search ----

QStringList shown_labels() {
    QStringList out;
    for (PaletteLabel* label : palette_labels()) out << label->text().trimmed();
    return out;
}

TEST_F(MovesTest, SearchFiltersEveryCategoryAndReturnAdds) {
    QLineEdit* field = palette_view()->search_field();
    EXPECT_EQ(field->placeholderText(), QStringLiteral("搜索积木…"));
    const struct {
        const char* query;
        QStringList labels;
    } cases[] = {
        {"选", {QStringLiteral("下拉选择"), QStringLiteral("选项")}},
        {"ALERT", {QStringLiteral("弹窗")}},
        {"ｂｒ", {QStringLiteral("换行")}},
        {"动画", {QStringLiteral("应用动画"), QStringLiteral("定义动画")}},
        {"没有这个", {}},
    };
    for (const auto& c : cases) {
        field->clear();
        field->setFocus();
        type_text(field, QString::fromUtf8(c.query));
        EXPECT_EQ(shown_labels(), c.labels) << c.query;
    }

    // Down chooses the second result; Return adds it, like a click.
    field->clear();
    type_text(field, QStringLiteral("选"));
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(palette_view()->chosen_result(), 1);
    EXPECT_TRUE(palette_labels()[1]->chosen());
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(palette_view()->chosen_result(), 1) << "stays on the last";
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(palette_view()->chosen_result(), 0);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(doc().root().slot("body")->size(), 1u);
    EXPECT_EQ(doc_at(body_child(0)).btype, "option");

    EXPECT_EQ(doc().undo_stack()->count(), 1);

    // Esc shows the chosen category again.
    palette_view()->choose_category(QStringLiteral("样式"));
    type_text(field, QStringLiteral("按"));
    EXPECT_EQ(shown_labels(), QStringList{QStringLiteral("按钮")});
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(shown_labels().size(), 12);
    EXPECT_EQ(shown_labels().front(), QStringLiteral("文字颜色"));
    EXPECT_EQ(palette_view()->chosen_result(), -1);
}

// The search as a child types: any reading of a character, in full or by
// its first letters, with or without spaces and tone marks. Blocks whose
// reading starts where the query does come first; a query that finds
// nothing says so in the palette.
TEST_F(MovesTest, SearchFindsWhatAChildTypes) {
    QLineEdit* field = palette_view()->search_field();
    const struct {
        const char* query;
        const char* first;  // the first results, in order
        bool all;           // and nothing after them
        const char* note;   // the palette's note, or ""
    } cases[] = {
        {"tanchuang", "弹窗", true, ""},  // 弹 reads dan and tan
        {"tc", "弹窗", true, ""},
        {"dc", "弹窗", true, ""},
        {"chongfu", "重复", true, ""},  // 重 reads zhong and chong
        {"an niu", "按钮", true, ""},
        {"ànniǔ", "按钮", true, ""},
        {"ÀN  NIǓ", "按钮", true, ""},
        // At the start of a reading or word (an, anim) before inside one (f-an-g).
        {"an", "按钮 应用动画 定义动画 方框", false, ""},
        {"tanchuangg", "", true, "没有找到「tanchuangg」的积木"},
        {" 没有这个 ", "", true, "没有找到「没有这个」的积木"},
    };
    for (const auto& c : cases) {
        field->clear();
        field->setFocus();
        type_text(field, QString::fromUtf8(c.query));
        const QStringList first = QString::fromUtf8(c.first).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QStringList shown = shown_labels();
        EXPECT_EQ((c.all ? shown : shown.mid(0, first.size())).join(QLatin1Char(' ')).toStdString(), c.first) << c.query;
        QStringList notes;
        for (QLabel* note : palette_view()->palette()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (!qobject_cast<PaletteLabel*>(note)) notes << note->text();
        EXPECT_EQ(notes.join(QLatin1Char('|')).toStdString(), c.note) << c.query;
    }
    // Return with nothing found adds nothing.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(doc().root().slot("body")->empty());
}

}  // namespace
}  // namespace tovani::testing
