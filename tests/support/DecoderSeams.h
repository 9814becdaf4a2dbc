#pragma once
// The decoder processes' test seams and limits, set before the first decode of a test starts a
// decoder process (they are read when it starts). Header only: for tests that link lumo_core.
#include "app/FreeImageCB.h"
#include "app/Settings.h"

#include <FreeImage.h>
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TestSupport {

struct DecoderSeams
{
    QString abortOn;          // a decoder asked to decode this file aborts
    QString sleepOn;          // ... sleeps until it is killed
    QString tryOpen;          // every request tries to open this path and reports the outcome
    qint64 trySignal = 0;     // ... and to signal this process and itself (signal 0, a question)
    int timeLimitSeconds = 0; // 0 keeps the default
    int idleTimeSeconds = 0;  // 0 keeps the default

    void apply() const
    {
        set("LUMO_DECODER_ABORT_ON", abortOn);
        set("LUMO_DECODER_SLEEP_ON", sleepOn);
        set("LUMO_DECODER_TRY_OPEN", tryOpen);
        set("LUMO_DECODER_TRY_SIGNAL", trySignal > 0 ? QString::number(trySignal) : QString());
        SettingsClass settings;
        if (timeLimitSeconds > 0)
            settings.setValue(QStringLiteral("decoderTimeLimit"), timeLimitSeconds);
        if (idleTimeSeconds > 0)
            settings.setValue(QStringLiteral("decoderIdleTime"), idleTimeSeconds);
    }

private:
    static void set(const char *name, const QString &value)
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
};

// The messages of one load; tells whether its decoder process died or hung.
struct DecodeMessages
{
    QStringList texts;
    FreeImageCB record()
    {
        FreeImageCB cb;
        cb.user = this;
        cb.message = [](void *user, const char *text, int, int) {
            static_cast<DecodeMessages *>(user)->texts << QString::fromUtf8(text);
        };
        return cb;
    }
    bool killedDecoder() const
    {
        for (const QString &text : texts)
            if (text.contains(QLatin1String("the decoder stopped")) ||
                text.contains(QLatin1String("the decoder took longer")))
                return true;
        return false;
    }
};

// The flags the viewer decodes a format with.
inline int viewerFlags(FREE_IMAGE_FORMAT fif)
{
    return fif == FIF_ICO ? ICO_MAKEALPHA : fif == FIF_JPEG ? JPEG_EXIFROTATE : 0;
}

} // namespace TestSupport
