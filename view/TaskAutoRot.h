#pragma once
// Rewrites an image file so that its EXIF orientation is applied to the pixels and reset to
// normal, without re-encoding. The orientation is the one in the bytes rewritten, so a file
// turned meanwhile is left alone. The new file replaces the original in one rename, so a
// failure leaves the original as it was; a failure is reported through the failure handler.
// A task canceled by a newer save of the path stops before it replaces anything.
#include "app/Fn.h"
#include "app/SimpleRunnable.h"

#include <QString>

class IExif;
class FImage;

class TaskAutoRot : public SimpleRunnable
{
    Q_OBJECT

public:
    // orientation: the one shown, for an EXIF layer that cannot read the file's own.
    // onFailure receives the path, and so does onNotLossless when the file's size does not allow
    // a turn without loss (onFailure without it); exif must outlive the task.
    TaskAutoRot(const IExif &exif, const QString &path, int orientation, FnVariant onFailure,
                FnVariant onNotLossless = FnVariant());
    ~TaskAutoRot() override;

    // The image's EXIF orientation, 1 when it has none or an invalid one.
    static int orientationOf(const FImage &image);

protected:
    void execute(const Poster &poster) override;

private:
    enum class Outcome { Done, NotLossless, Failed };
    Outcome rewrite() const;

    const IExif &exif;
    QString path;
    int orientation;
    FnVariant onFailure;
    FnVariant onNotLossless;
};
