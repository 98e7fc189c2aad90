#pragma once

#include <QString>

namespace pennet::ExitGuard {

// pocketsphinx ends the process itself on some broken models. While a guard is up, such an exit still
// writes the helper's standard-error line and removes the folders handed in here.
class Loading {
public:
    explicit Loading(const QString& message);
    ~Loading();
    Loading(const Loading&) = delete;
    Loading& operator=(const Loading&) = delete;

private:
    QString m_message;
};

void addFolder(const QString& path);
void removeFolder(const QString& path);

} // namespace pennet::ExitGuard
