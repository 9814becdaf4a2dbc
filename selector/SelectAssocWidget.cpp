#include "selector/SelectAssocWidget.h"

#include "options/FileAssociations.h"
#include "selector/HeaderWidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QIcon>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace Ui {

// The dialog's form, built in code.
struct SelectAssocWidget
{
    QVBoxLayout *verticalLayout = nullptr;
    QCheckBox *selectAll = nullptr;
    QListWidget *listWidget = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QWidget *widget)
    {
        if (widget->objectName().isEmpty())
            widget->setObjectName(QStringLiteral("Widget"));
        widget->resize(400, 364);
        verticalLayout = new QVBoxLayout(widget);
        verticalLayout->setSpacing(6);
        const int bottom = widget->style()->pixelMetric(QStyle::PM_LayoutBottomMargin);
        verticalLayout->setContentsMargins(15, 0, 15, bottom);
        selectAll = new QCheckBox(widget);
        selectAll->setObjectName(QStringLiteral("selectAll"));
        selectAll->setText(QCoreApplication::translate("Widget", "Select all"));
        verticalLayout->addWidget(selectAll);
        listWidget = new QListWidget(widget);
        listWidget->setObjectName(QStringLiteral("listWidget"));
        listWidget->setAlternatingRowColors(false);
        listWidget->setSelectionMode(QAbstractItemView::SingleSelection);
        listWidget->setSelectionBehavior(QAbstractItemView::SelectItems);
        listWidget->setTextElideMode(Qt::ElideNone);
        listWidget->setWrapping(true);
        listWidget->setViewMode(QListView::ListMode);
        listWidget->setUniformItemSizes(false);
        listWidget->setWordWrap(true);
        listWidget->setSelectionRectVisible(false);
        listWidget->setSortingEnabled(true);
        verticalLayout->addWidget(listWidget);
        buttonBox = new QDialogButtonBox(widget);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        verticalLayout->addWidget(buttonBox);
        widget->setWindowTitle(QCoreApplication::translate("Widget", "Widget"));
        QMetaObject::connectSlotsByName(widget);
    }
};

} // namespace Ui

SelectAssocWidget::SelectAssocWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::SelectAssocWidget)
    , escShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut)
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/set16"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/set32"), QSize(32, 32));
    setWindowIcon(icon);

    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Lumovira") + tr(" file type selector"));
    auto *header = new HeaderWidget(this);
    header->setText(tr("<b>FILE ASSOCIATIONS</b><br>Select which file types are opened with <b>") +
                    QStringLiteral("Lumovira") + tr("</b> by default."));
    ui->verticalLayout->insertWidget(0, header);

    // Clicks only: under styles that activate on a single click a click is also an activation,
    // and a double click two clicks and an activation. Return, Enter and Space go through the
    // event filter.
    connect(ui->listWidget, &QListWidget::itemClicked, this, &SelectAssocWidget::checkItem);
    connect(&escShortcut, &QShortcut::activated, this, &QWidget::close);
    ui->listWidget->installEventFilter(this);
    ui->listWidget->setFocus();

    FormatAssocList formats;
    setSelectAll(fillAssociationList(ui->listWidget, &formats));
}

SelectAssocWidget::~SelectAssocWidget() = default;

void SelectAssocWidget::on_selectAll_stateChanged(int state)
{
    if (updating)
        return;
    const Qt::CheckState to = state == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    for (int row = 0; row < ui->listWidget->count(); ++row)
        ui->listWidget->item(row)->setCheckState(to);
}

void SelectAssocWidget::on_buttonBox_clicked(QAbstractButton *button)
{
    const QDialogButtonBox::StandardButton which = ui->buttonBox->standardButton(button);
    if (which == QDialogButtonBox::Ok) {
        if (!applyAssociations(ui->listWidget)) {
            QMessageBox::critical(
                this, QCoreApplication::translate("QApplication", "File associations"),
                QCoreApplication::translate("QApplication", "Cannot save the file associations of ") +
                    QStringLiteral("Lumovira Image Viewer"));
            return;
        }
        close();
    } else if (which == QDialogButtonBox::Cancel) {
        close();
    }
}

void SelectAssocWidget::checkItem(QListWidgetItem *item)
{
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    bool all = true;
    for (int row = 0; row < ui->listWidget->count() && all; ++row)
        all = ui->listWidget->item(row)->checkState() == Qt::Checked;
    setSelectAll(all);
}

bool SelectAssocWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->listWidget && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            if (QListWidgetItem *current = ui->listWidget->currentItem())
                checkItem(current);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SelectAssocWidget::setSelectAll(bool checked)
{
    updating = true;
    ui->selectAll->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    updating = false;
}
