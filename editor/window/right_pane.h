#pragma once
// The right pane below its title: the tabs "代码" (the generated page as
// text, chosen at start) and "预览" (the page live).

#include <memory>
#include <string>

#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace tovani {

class CodePane;
class Dialogs;
class PreviewView;

class RightPane : public QWidget {
    Q_OBJECT
public:
    enum Tab { CodeTab = 0, PreviewTab = 1 };

    RightPane(Dialogs& dialogs, QWidget* parent);

    CodePane* code() const { return code_; }
    PreviewView* preview() const { return preview_; }
    QTabBar* tabs() const { return tabs_; }

    // A page generated without failure: the code pane shows its text, and the
    // preview shows it now if open, or when it is first opened.
    void show_page(const std::shared_ptr<const std::string>& html);

private:
    QTabBar* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    CodePane* code_ = nullptr;
    PreviewView* preview_ = nullptr;
};

}  // namespace tovani
