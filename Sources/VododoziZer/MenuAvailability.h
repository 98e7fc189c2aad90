#pragma once

#include <QObject>

namespace VododoziZer {

// Whether the feedback server lets the user submit, mirrored from the controller for menus: the controller
// writes every value it assigns. One per process; never reset.
class MenuAvailability : public QObject {
    Q_OBJECT
public:
    static MenuAvailability& shared();

    bool canSubmit() const { return m_canSubmit; }
    void setCanSubmit(bool canSubmit);

Q_SIGNALS:
    void canSubmitChanged(bool canSubmit);

private:
    MenuAvailability() = default;
    bool m_canSubmit = false;
};

} // namespace VododoziZer
