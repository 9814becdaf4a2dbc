#include "crop/OverlayControls.h"

#include "crop/AutocropMenuItemAction.h"
#include "crop/OverlayGeometry.h"
#include "items/AlphaIconEngine.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolButton>

namespace {

constexpr int boxLimit = 1000000;
constexpr int iconSide = 20;

// A box that reads plain whole numbers only. Whatever else is typed stays as typed, so that no
// character is dropped behind the user's back; Return then refuses it, and leaving the box shows
// the crop again. A number beyond the range comes to the nearest end.
class NumberBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

    static bool isPlainNumber(const QString &text)
    {
        static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
        return number.match(text.trimmed()).hasMatch();
    }

protected:
    QValidator::State validate(QString &input, int &) const override
    {
        if (!isPlainNumber(input))
            return QValidator::Intermediate;
        bool ok = false;
        const qlonglong n = input.trimmed().toLongLong(&ok);
        return ok && n >= minimum() && n <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    }
    void fixup(QString &input) const override
    {
        if (!isPlainNumber(input))
            return;
        bool ok = false;
        const QString text = input.trimmed();
        const qlonglong n = text.toLongLong(&ok);
        // Too many digits for any number: the end the sign points to.
        const qlonglong near = ok ? n : text.startsWith(QLatin1Char('-')) ? minimum() : maximum();
        input = QString::number(qBound(qlonglong(minimum()), near, qlonglong(maximum())));
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && !isPlainNumber(text())) {
            // Refused: the text stays for mending and the key goes no further.
            selectAll();
            e->accept();
            return;
        }
        QSpinBox::keyPressEvent(e);
    }
};

} // namespace

OverlayControls::OverlayControls(const QPalette &palette, QWidget *parent)
    : QWidget(parent)
    , askColour([](const QColor &initial, QWidget *parent) {
        return QColorDialog::getColor(initial, parent, QString(), QColorDialog::ShowAlphaChannel);
    })
{
    // Boxes and buttons write in the HUD's text colour.
    QPalette own = palette;
    own.setColor(QPalette::Text, palette.color(QPalette::WindowText));
    own.setColor(QPalette::ButtonText, palette.color(QPalette::WindowText));
    setPalette(own);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(4);
    widthBox = makeBox(1, QStringLiteral("Width"));
    heightBox = makeBox(1, QStringLiteral("Height"));
    xBox = makeBox(-boxLimit, QStringLiteral("Left"));
    yBox = makeBox(-boxLimit, QStringLiteral("Top"));
    lockButton = makeButton(":/alphas/cropLock-m.png", QStringLiteral("Lock the ratio"));
    lockButton->setCheckable(true);
    portraitButton = makeButton(":/alphas/cropPortrait-m.png", QStringLiteral("Portrait"));
    portraitButton->setCheckable(true);
    alignButton = makeButton(":/alphas/cropAlign-m.png", QStringLiteral("Quick Align"));
    canvasButton = makeButton(nullptr, QStringLiteral("Canvas color"));
    acceptButton = makeButton(":/alphas/cropAccept-m.png", QStringLiteral("Accept"));
    discardButton = makeButton(":/alphas/cropDiscard-m.png", QStringLiteral("Discard"));
    resetButton = makeButton(":/alphas/cropReset-m.png", QStringLiteral("Reset to original"));
    restoreButton = makeButton(":/alphas/cropRestore-m.png", QStringLiteral("Restore accepted"));
    presetsButton = makeButton(":/alphas/cropPresets-m.png", QStringLiteral("Presets"));
    losslessBox = new QCheckBox(QStringLiteral("Use Lossless Jpeg"), this);
    // Its own: under the program's style sheet a label does not take the bar's palette.
    losslessBox->setPalette(own);
    losslessBox->setVisible(false);
    for (QWidget *w : std::initializer_list<QWidget *>{
             widthBox, heightBox, lockButton, portraitButton, xBox, yBox, alignButton, canvasButton,
             losslessBox, presetsButton, resetButton, restoreButton, discardButton, acceptButton})
        row->addWidget(w);
    showCanvasColour();

    connect(lockButton, &QToolButton::toggled, this, &OverlayControls::onLockToggled);
    connect(portraitButton, &QToolButton::clicked, this, [this](bool on) {
        if (portraitChosen)
            portraitChosen(on);
    });
    const std::pair<QToolButton *, std::function<void()> OverlayControls::*> commands[] = {
        {acceptButton, &OverlayControls::acceptRequested},
        {discardButton, &OverlayControls::discardRequested},
        {resetButton, &OverlayControls::resetRequested},
        {restoreButton, &OverlayControls::restoreRequested},
        {presetsButton, &OverlayControls::presetsRequested},
        {alignButton, &OverlayControls::alignRequested}};
    for (const auto &command : commands) {
        auto member = command.second;
        connect(command.first, &QToolButton::clicked, this, [this, member] {
            if (this->*member)
                (this->*member)();
        });
    }
    connect(canvasButton, &QToolButton::clicked, this, &OverlayControls::pickCanvasColour);
    connect(losslessBox, &QCheckBox::clicked, this, [this](bool on) {
        if (losslessToggled)
            losslessToggled(on);
    });
}

QSpinBox *OverlayControls::makeBox(int minimum, const QString &toolTip)
{
    auto *box = new NumberBox(this);
    box->setRange(minimum, boxLimit);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setKeyboardTracking(false);
    box->setToolTip(toolTip);
    connect(box, &QSpinBox::editingFinished, this, [this, box] { onBoxEdited(box); });
    connect(box, qOverload<int>(&QSpinBox::valueChanged), this, [this] {
        if (!filling)
            setEditing(true);
    });
    connect(box->findChild<QLineEdit *>(), &QLineEdit::textEdited, this, [this] { setEditing(true); });
    return box;
}

QToolButton *OverlayControls::makeButton(const char *icon, const QString &toolTip)
{
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setIconSize(QSize(iconSide, iconSide));
    if (icon)
        button->setIcon(QIcon(AlphaIconEngine::fromPath(icon, palette().color(QPalette::WindowText))));
    button->setToolTip(toolTip);
    return button;
}

void OverlayControls::setEditing(bool on)
{
    if (editing == on)
        return;
    editing = on;
    if (editingChanged)
        editingChanged(on);
}

void OverlayControls::setCropRect(const QRect &r)
{
    crop = r;
    if (editing)
        return;
    filling = true;
    widthBox->setValue(r.width());
    heightBox->setValue(r.height());
    xBox->setValue(r.left());
    yBox->setValue(r.top());
    filling = false;
}

void OverlayControls::onBoxEdited(QSpinBox *box)
{
    if (!editing)
        return;
    using OverlayGeometry::Box;
    const Box which = box == widthBox    ? Box::Width
                      : box == heightBox ? Box::Height
                      : box == xBox      ? Box::Left
                                         : Box::Top;
    // A crop dragged beyond the limits keeps what it reaches.
    const QRect limit = cropLimit ? cropLimit() : QRect();
    const QRect typed =
        OverlayGeometry::typedCrop(QRect(xBox->value(), yBox->value(), widthBox->value(), heightBox->value()),
                                   which, lockedRatio, limit.isEmpty() ? QRect() : limit | crop);
    if (typed != crop && rectEdited)
        rectEdited(typed);
    setEditing(false);
    setCropRect(crop);
}

void OverlayControls::endEditing()
{
    for (QSpinBox *box : {widthBox, heightBox, xBox, yBox})
        box->clearFocus();
    setEditing(false);
    setCropRect(crop);
}

double OverlayControls::ratio() const
{
    return lockButton->isChecked() ? lockedRatio : 0;
}

void OverlayControls::onLockToggled(bool on)
{
    lockedRatio = on && crop.height() > 0 ? double(crop.width()) / crop.height() : 0;
}

void OverlayControls::unlockRatio()
{
    lockButton->setChecked(false);
}

void OverlayControls::setShiftHeld(bool held)
{
    lockButton->setDown(held);
}

void OverlayControls::setAutocropActive(bool on)
{
    if (!on)
        return;
    unlockRatio();
    endEditing();
}

void OverlayControls::refresh(bool needsCanvas, bool cropModified)
{
    const QSize size = imageSize ? imageSize() : QSize(-1, -1);
    widthBox->setToolTip(QStringLiteral("Width (image %1)").arg(size.width()));
    heightBox->setToolTip(QStringLiteral("Height (image %1)").arg(size.height()));
    lockButton->setEnabled(!isRatioEditable || isRatioEditable());
    if (!lockButton->isEnabled())
        unlockRatio();
    portraitButton->setChecked(crop.height() > crop.width());
    alignButton->setEnabled(cropModified);
    canvasButton->setVisible(needsCanvas);
    resetButton->setEnabled(isModifiedFromOriginal && isModifiedFromOriginal());
    restoreButton->setEnabled(isAcceptedModified && isAcceptedModified() && isModifiedFromAccepted &&
                              isModifiedFromAccepted());
    losslessBox->setVisible(isLosslessPossible());
    losslessBox->setChecked(isLosslessActive());
    adjustSize();
}

void OverlayControls::setBackgroundColor(const QColor &colour)
{
    canvas = colour;
    showCanvasColour();
}

void OverlayControls::setBackgroundColorChanged(std::function<void(const QColor &)> callback)
{
    canvasChanged = std::move(callback);
}

void OverlayControls::pickCanvasColour()
{
    const QColor picked = askColour(canvas, window());
    if (!picked.isValid() || picked == canvas)
        return;
    setBackgroundColor(picked);
    if (canvasChanged)
        canvasChanged(picked);
}

void OverlayControls::showCanvasColour()
{
    QPixmap swatch(iconSide, iconSide);
    swatch.fill(Qt::transparent);
    QPainter p(&swatch);
    p.fillRect(QRect(0, 0, iconSide, iconSide).adjusted(3, 3, -3, -3), canvas);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(QRect(0, 0, iconSide, iconSide).adjusted(3, 3, -4, -4));
    p.end();
    canvasButton->setIcon(QIcon(swatch));
}

void OverlayControls::fillPresetsMenu(QMenu *menu)
{
    auto *autocrop = new AutocropMenuItemAction(autocropMode ? autocropMode() : Autocrop::None,
                                                isAutocropOn && isAutocropOn(), palette(), menu);
    autocrop->modeSelected = autocropModeChosen;
    autocrop->autocropToggled = autocropToggled;
    menu->addAction(autocrop);
}
