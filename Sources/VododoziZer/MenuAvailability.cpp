#include "VododoziZer/MenuAvailability.h"

namespace VododoziZer {

MenuAvailability& MenuAvailability::shared() {
    static MenuAvailability* availability = new MenuAvailability; // lives as long as the process
    return *availability;
}

void MenuAvailability::setCanSubmit(bool canSubmit) {
    if (canSubmit == m_canSubmit) return;
    m_canSubmit = canSubmit;
    Q_EMIT canSubmitChanged(canSubmit);
}

} // namespace VododoziZer
