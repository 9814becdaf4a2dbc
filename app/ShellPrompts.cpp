#include "app/ShellPrompts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

ShellPrompts::ConfirmTrash trashPrompt;
ShellPrompts::AskCollision collisionPrompt;

QString title()
{
    return QCoreApplication::applicationName();
}

bool boxConfirmTrash(const QString &path, WId window)
{
    const auto answer =
        QMessageBox::question(window ? QWidget::find(window) : nullptr, title(),
                              QCoreApplication::translate("ShellPrompts", "Move \"%1\" to the Trash?")
                                  .arg(QFileInfo(path).fileName()),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    return answer == QMessageBox::Yes;
}

ShellPrompts::Collision boxAskCollision(const QString &source, const QString &target, WId window)
{
    QMessageBox box(QMessageBox::Question, title(),
                    QCoreApplication::translate("ShellPrompts", "\"%1\" already exists in \"%2\".")
                        .arg(QFileInfo(target).fileName(), QFileInfo(target).absolutePath()),
                    QMessageBox::NoButton, window ? QWidget::find(window) : nullptr);
    box.setInformativeText(
        QCoreApplication::translate("ShellPrompts", "Replace it with \"%1\"?").arg(source));
    QPushButton *replace =
        box.addButton(QCoreApplication::translate("ShellPrompts", "Replace"), QMessageBox::AcceptRole);
    QPushButton *skip =
        box.addButton(QCoreApplication::translate("ShellPrompts", "Skip"), QMessageBox::RejectRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(skip);
    box.exec();
    if (box.clickedButton() == replace)
        return ShellPrompts::Collision::Replace;
    if (box.clickedButton() == skip)
        return ShellPrompts::Collision::Skip;
    return ShellPrompts::Collision::Cancel;
}

} // namespace

namespace ShellPrompts {

bool confirmTrash(const QString &path, WId window)
{
    return trashPrompt ? trashPrompt(path, window) : boxConfirmTrash(path, window);
}

Collision askCollision(const QString &source, const QString &target, WId window)
{
    return collisionPrompt ? collisionPrompt(source, target, window)
                           : boxAskCollision(source, target, window);
}

void setConfirmTrash(ConfirmTrash prompt)
{
    trashPrompt = std::move(prompt);
}

void setAskCollision(AskCollision prompt)
{
    collisionPrompt = std::move(prompt);
}

} // namespace ShellPrompts
