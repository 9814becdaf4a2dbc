#pragma once
// The questions the file operations ask the user (GUI thread). Message boxes by default; tests
// and callers that must not block on a modal box install their own answers.
#include <QString>
#include <QWidget>

#include <functional>

namespace ShellPrompts {

enum class Collision { Replace, Skip, Cancel };

// Yes (true) or No for moving the file to the Trash; window owns the box, or 0.
using ConfirmTrash = std::function<bool(const QString &path, WId window)>;
// What to do with an existing target when moving or copying source onto it.
using AskCollision = std::function<Collision(const QString &source, const QString &target, WId window)>;

bool confirmTrash(const QString &path, WId window);
Collision askCollision(const QString &source, const QString &target, WId window);

// An empty function restores the message box.
void setConfirmTrash(ConfirmTrash prompt);
void setAskCollision(AskCollision prompt);

} // namespace ShellPrompts
