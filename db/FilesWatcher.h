#pragma once
// Reports a changed folder, or a changed file as its folder, once per burst of changes:
// DirModified comes 500 ms after the last notification, for the folder of the last one.
#include <QBasicTimer>
#include <QFileSystemWatcher>
#include <QString>

class FilesWatcher : public QFileSystemWatcher
{
    Q_OBJECT

public:
    explicit FilesWatcher(QObject *parent = nullptr);
    ~FilesWatcher() override;

    // Adds an existing, readable path that is not watched yet.
    Q_INVOKABLE void watch(const QString &path);
    Q_INVOKABLE void unwatch(const QString &path);

signals:
    void DirModified(const QString &dir);

public slots:
    void fileHasChanged(const QString &filepath);

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void dirChanged(const QString &dir);

private:
    QString pendingFolder;
    QBasicTimer debounceTimer;
};
