#pragma once
// The stage's scrolling area. A page may be far taller than any widget can
// be (Qt stops at 16,777,215 pixels), so the area keeps the place on the
// page itself, as a 64-bit offset in pixels, and the stage widget holds only
// the cards near the view: the stage says where on the page its widget's
// top lies, and the area puts the widget there relative to the offset.
//
// The scrollbar counts pixels while the page fits its range and larger
// units beyond; wheel, keys and code all move the same offset.

#include <QAbstractScrollArea>

namespace tovani {

class StageCanvas : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit StageCanvas(QWidget* parent);

    // The widget that shows the cards, a child of the viewport.
    void set_stage(QWidget* stage);

    // The page's pixel at the top of the view.
    qint64 offset() const { return offset_; }
    // Moves the view, kept within the page.
    void set_offset(qint64 offset);
    // The page's height; the offset is kept within it.
    void set_page_height(qint64 height);
    // Where on the page the stage widget's top lies.
    void place_stage(qint64 stage_top);

Q_SIGNALS:
    void offsetChanged(qint64 offset);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The largest offset: the page's end at the bottom of the view.
    qint64 max_offset() const;
    void update_bar();
    void put_stage();

    QWidget* stage_ = nullptr;
    qint64 offset_ = 0;
    qint64 page_height_ = 0;
    qint64 stage_top_ = 0;
    qint64 unit_ = 1;  // pixels per scrollbar step
    bool updating_bar_ = false;
};

}  // namespace tovani
