#include "loading/WarningWidget.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

WarningWidget::WarningWidget(int kind, QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("warningPanel"));
    panel->setStyleSheet(
        QStringLiteral("#warningPanel { background: rgba(0, 0, 0, 200); border-radius: 6px; }"
                       "QLabel { color: white; }"));
    auto *label = new QLabel(panel);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(label);

    if (kind == ReloadNotice) {
        label->setText(tr("Image has been modified and will now reload"));
        auto *button = new QPushButton(tr("Continue"), panel);
        button->setDefault(true);
        connect(button, &QPushButton::clicked, this, &QDialog::accept);
        panelLayout->addWidget(button, 0, Qt::AlignRight);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
}
