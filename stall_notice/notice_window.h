#pragma once
// The crash notice: one dark, fixed-size window telling the user that the
// editor has crashed, what became of the work and where to report it.

#include <QWidget>

class QPushButton;

namespace tovani {

class NoticeWindow : public QWidget {
    Q_OBJECT

public:
    // `work_kept`: the editor had journalled its unsaved work, which the next
    // start offers back; otherwise the notice says the project is lost.
    explicit NoticeWindow(bool work_kept = false, QWidget* parent = nullptr);

    static QString lost_text() { return QStringLiteral("十分抱歉导致您的项目丢失"); }
    static QString kept_text() { return QStringLiteral("没保存的作品已留着，下次打开时会问您是否恢复"); }

    QPushButton* close_btn() const { return close_btn_; }

private:
    QWidget* build_title_bar();
    QWidget* build_body(bool work_kept);
    QWidget* build_bottom();

    QPushButton* close_btn_ = nullptr;
};

}  // namespace tovani
