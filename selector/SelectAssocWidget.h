#pragma once
// The selector program's dialog: one row per offered image format, ticked when its files open
// with the viewer; OK makes the desktop's default-application files follow the ticks, Cancel,
// Escape and closing write nothing. The program's only window; GUI thread.
#include <QShortcut>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QListWidgetItem;

namespace Ui {
struct SelectAssocWidget;
}

class SelectAssocWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SelectAssocWidget(QWidget *parent = nullptr);
    ~SelectAssocWidget() override;

private slots:
    // Every row follows "Select all", partial rows too.
    void on_selectAll_stateChanged(int state);
    // OK applies and closes, or shows why it could not; Cancel closes.
    void on_buttonBox_clicked(QAbstractButton *button);
    // Flips one row and sets "Select all" to whether every row is ticked.
    void checkItem(QListWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setSelectAll(bool checked);

    std::unique_ptr<Ui::SelectAssocWidget> ui;
    QShortcut escShortcut;
    bool updating = false; // while the dialog itself sets "Select all"
};
