#include "loading/WarningWidget.h"

#include "app/ColorText.h"
#include "app/LogCategories.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString white(int alpha)
{
    return colorToText(QColor(255, 255, 255, alpha));
}

QString grey(int value, int alpha)
{
    return colorToText(QColor(value, value, value, alpha));
}

// The corner radius that rounds a pill end of a button of that size hint.
QString radiusOf(const QPushButton *button)
{
    return QString::number(button->sizeHint().height() / 2 - 1);
}

QString states(const QString &hover, const QString &pressed)
{
    return QStringLiteral("QPushButton:hover {background-color: ") + hover +
           QStringLiteral(";}QPushButton:pressed {background-color: ") + pressed + QStringLiteral(";}");
}

QString border(const char *side, int width)
{
    const QString s = QLatin1String(side);
    return QStringLiteral("border-%1-style: solid;border-%1-color: transparent;border-%1-width: %2px;")
        .arg(s)
        .arg(width);
}

QString corners(const QString &topLeft, const QString &topRight, const QString &bottomRight,
                const QString &bottomLeft)
{
    return QStringLiteral("border-top-left-radius:") + topLeft +
           QStringLiteral("px;border-top-right-radius:") + topRight +
           QStringLiteral("px;border-bottom-right-radius:") + bottomRight +
           QStringLiteral("px;border-bottom-left-radius:") + bottomLeft + QStringLiteral("px;");
}

QString columnButton(const char *image, bool top)
{
    return QStringLiteral(
               "QPushButton {background-color: transparent;padding: 10 15 10 15px;border: 0px solid "
               "transparent;") +
           (top ? QStringLiteral("border-top-left-radius: 10px;border-top-right-radius: 10px;") : QString()) +
           QStringLiteral(
               "color: white;text-align: left;min-width: 150px;image-position: right;image: url(") +
           QLatin1String(image) + QStringLiteral(");outline: none;} QPushButton:hover {background-color: ") +
           white(125) + QStringLiteral(";} QPushButton:focus {background-color: ") + white(115) +
           QStringLiteral(";}QPushButton:pressed {background-color: ") + white(95) + QStringLiteral(";}");
}

} // namespace

WarningWidget::WarningWidget(int kind, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , kind(kind)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    if (kind == ReloadNotice)
        buildReloadNotice();
    else if (kind == SaveRunning)
        buildSaveRunning();
    else if (kind == UnsavedChanges)
        buildUnsavedChanges();
}

void WarningWidget::buildReloadNotice()
{
    auto *layout = new QFormLayout(this);
    auto *label = new QLabel(tr("Image has been modified and will now reload"), this);
    label->setStyleSheet(QStringLiteral("QLabel {color: white;}"));
    layout->addRow(label);
    buttonBox = new QDialogButtonBox(this);
    QPushButton *button = buttonBox->addButton(tr("Continue"), QDialogButtonBox::AcceptRole);
    connect(button, &QPushButton::clicked, this, &QDialog::accept);
    buttonBox->setStyleSheet(QStringLiteral("QPushButton {background-color: ") + white(110) +
                             QStringLiteral(";color: black;padding: 2 10 2 10px;border: 2px solid "
                                            "transparent;border-radius: ") +
                             radiusOf(button) + QStringLiteral("px;outline: none;}") +
                             states(white(128), white(95)));
    layout->addRow(buttonBox);
}

void WarningWidget::buildSaveRunning()
{
    auto *layout = new QFormLayout(this);
    layout->addRow(
        new QLabel(QStringLiteral("<p style=\"color:white;\"><b>Save is already in progress for this "
                                  "file!</b><br><small>Overriding the file, will cancel previous "
                                  "save</small><br></p>"),
                   this));
    buttonBox = new QDialogButtonBox(this);
    // Desktop themes reorder a button box; the three buttons form one pill from left to right.
    buttonBox->setStyleSheet(QStringLiteral("QDialogButtonBox {button-layout: 0;}"));
    connect(buttonBox, &QDialogButtonBox::clicked, this, &WarningWidget::clicked);

    QPushButton *confirm = buttonBox->addButton(tr("Confirm override"), QDialogButtonBox::YesRole);
    confirm->setDefault(true);
    const QString focus = QStringLiteral("QPushButton:focus {border-bottom-color: white;}");
    confirm->setStyleSheet(
        QStringLiteral("QPushButton {background-color: ") + white(110) +
        QStringLiteral(";color: black;padding: 2 10 2 10px;") + border("bottom", 2) + border("top", 2) +
        border("left", 2) + border("right", 0) +
        corners(radiusOf(confirm), QStringLiteral("0"), QStringLiteral("0"), radiusOf(confirm)) +
        QStringLiteral("outline: none;}") + states(white(128), white(95)) + focus);

    QPushButton *saveAs = buttonBox->addButton(tr("Save as..."), QDialogButtonBox::NoRole);
    saveAs->setStyleSheet(QStringLiteral("QPushButton {background-color: ") + white(110) +
                          QStringLiteral(";color: black;padding: 2 10 2 10px;border-top-left-radius: "
                                         "0px;border-top-right-radius: 0px;border-bottom-right-radius: "
                                         "0px;border-bottom-left-radius: 0px;border-bottom: 2px solid "
                                         "transparent;outline: none;}") +
                          states(white(128), white(95)) + focus);

    QPushButton *cancel = buttonBox->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setStyleSheet(
        QStringLiteral("QPushButton {background-color: ") + grey(90, 110) +
        QStringLiteral(";color: white;padding: 2 10 2 10px;") + border("bottom", 2) + border("top", 2) +
        border("left", 0) + border("right", 2) +
        corners(QStringLiteral("0"), radiusOf(cancel), radiusOf(cancel), QStringLiteral("0")) +
        QStringLiteral("outline: none;}") + states(grey(110, 128), grey(50, 95)) + focus);
    for (QAbstractButton *button : buttonBox->buttons())
        qCDebug(lcWarning) << "warning button role" << int(buttonBox->buttonRole(button));
    layout->addRow(buttonBox);
}

void WarningWidget::buildUnsavedChanges()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buttonGroup = new QButtonGroup(this);
    connect(buttonGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &WarningWidget::clicked);
    struct Row
    {
        const char *text;
        const char *tip;
        QString sheet;
    };
    const Row rows[] = {
        {QT_TR_NOOP("Save Changes"), QT_TR_NOOP("Save changes to <b>current file</b>"),
         columnButton(":/save-ok.png", true)},
        {QT_TR_NOOP("Save As..."), QT_TR_NOOP("Save changes to <b>different file</b>"),
         columnButton(":/save.png", false)},
        {QT_TR_NOOP("Continue"), QT_TR_NOOP("Changes will <b>not be saved</b>"),
         columnButton(":/forw.png", false)},
        {QT_TR_NOOP("Cancel"), QT_TR_NOOP("Cancel and <b>return to image</b>"),
         QStringLiteral("QPushButton {background-color: transparent;padding: 10 15 10 15px;border: 0px solid "
                        "transparent;border-top-style: solid;border-top-width: 1px;border-top-color: "
                        "white;border-bottom-left-radius: 10px;border-bottom-right-radius: 10px;color: ") +
             white(200) +
             QStringLiteral(";text-align: center;min-width: 110px;outline: none;}QPushButton:hover, "
                            "QPushButton:focus {color: white;}QPushButton:pressed {color: ") +
             white(150) + QStringLiteral(";}")},
    };
    int id = 1;
    for (const Row &row : rows) {
        auto *button = new QPushButton(tr(row.text), this);
        button->setToolTip(tr(row.tip));
        button->setStyleSheet(row.sheet);
        buttonGroup->addButton(button, id);
        if (id == 4)
            layout->addWidget(button, 0, Qt::AlignHCenter);
        else
            layout->addWidget(button);
        ++id;
    }
}

void WarningWidget::clicked(QAbstractButton *button)
{
    int result = 0;
    if (kind == SaveRunning) {
        const QDialogButtonBox::ButtonRole role = buttonBox->buttonRole(button);
        result = role == QDialogButtonBox::YesRole ? 1 : role == QDialogButtonBox::NoRole ? -1 : 0;
    } else if (kind == UnsavedChanges) {
        const int id = buttonGroup->id(button);
        result = id == 1 ? 1 : id == 2 ? -1 : id == 3 ? -2 : 0;
    }
    done(result);
}

bool WarningWidget::event(QEvent *e)
{
    if (e->type() == QEvent::Leave) {
        // The HUD kit's rich tooltip window (ToolTipWidget::leaveLater) sits above this library.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->inherits("ToolTipWidget"))
                QMetaObject::invokeMethod(top, "leaveLater");
        }
    }
    return QDialog::event(e);
}

void WarningWidget::keyPressEvent(QKeyEvent *e)
{
    if (kind == UnsavedChanges) {
        // The group moves the focus between neighbours; the ends wrap around the column.
        QAbstractButton *first = buttonGroup->button(1);
        QAbstractButton *last = buttonGroup->button(4);
        if (e->key() == Qt::Key_Up && first->hasFocus())
            last->setFocus(Qt::OtherFocusReason);
        else if (e->key() == Qt::Key_Down && last->hasFocus())
            first->setFocus(Qt::OtherFocusReason);
    }
    QDialog::keyPressEvent(e);
}

void WarningWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(9, 9, 20, 200));
    painter.drawRoundedRect(QRectF(0, 0, width(), height()), 10, 10, Qt::AbsoluteSize);
}
