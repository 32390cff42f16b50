#pragma once
// The crash notice: one dark, fixed-size window telling the user that the
// editor has crashed, that the project is lost and where to report it.

#include <QWidget>

class QPushButton;

namespace tovani {

class NoticeWindow : public QWidget {
    Q_OBJECT

public:
    explicit NoticeWindow(QWidget* parent = nullptr);

    QPushButton* close_btn() const { return close_btn_; }

private:
    QWidget* build_title_bar();
    QWidget* build_body();
    QWidget* build_bottom();

    QPushButton* close_btn_ = nullptr;
};

}  // namespace tovani
