#include "Platform/Linux/Ddcutil/DdcutilMonitorBus.h"
#include "Platform/Linux/DrmConnectors.h"

#include <ddcutil_c_api.h>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDdc, "com.quorlin.app.DisplayControl")

struct DdcutilMonitorBus::Open {
    DDCA_Display_Handle handle = nullptr;
};

namespace {

constexpr quint8 features[] = {MonitorBus::brightness, MonitorBus::contrast, MonitorBus::redGain,
                               MonitorBus::greenGain, MonitorBus::blueGain};

QString statusText(DDCA_Status status) { return QString::fromUtf8(ddca_rc_desc(status)); }

} // namespace

DdcutilMonitorBus::~DdcutilMonitorBus() { closeAll(); }

void DdcutilMonitorBus::closeAll() {
    for (Open* o : std::as_const(m_open)) {
        ddca_close_display(o->handle);
        delete o;
    }
    m_open.clear();
}

QList<MonitorBus::Monitor> DdcutilMonitorBus::list() {
    closeAll();
    DDCA_Display_Info_List* displays = nullptr;
    ddca_get_display_info_list2(false, &displays);
    QList<Monitor> monitors;
    for (int i = 0; displays && i < displays->ct; ++i) {
        const DDCA_Display_Info& info = displays->info[i];
        const int bus = info.path.io_mode == DDCA_IO_I2C ? info.path.path.i2c_busno : -1;
        auto* o = new Open;
        const DDCA_Status opened = ddca_open_display2(info.dref, true, &o->handle);
        if (opened != 0) {
            qCWarning(lcDdc, "Monitor on i2c bus %d cannot be opened (%s); skipped", bus, qUtf8Printable(statusText(opened)));
            delete o;
            continue;
        }
        Monitor m;
        m.id = bus >= 0 ? QStringLiteral("i2c-%1").arg(bus) : QStringLiteral("display-%1").arg(info.dispno);
        m.modelName = QString::fromLatin1(info.model_name).trimmed();
        m.output = drmConnectorForEdid(m_drmRoot, QByteArray(reinterpret_cast<const char*>(info.edid_bytes), 128));
        for (quint8 code : features) {
            DDCA_Non_Table_Vcp_Value value{};
            if (ddca_get_non_table_vcp_value(o->handle, code, &value) != 0) continue;
            const int maximum = (value.mh << 8) | value.ml;
            if (maximum > 0) m.maxima.insert(code, maximum);
        }
        m_open.insert(m.id, o);
        monitors << m;
    }
    if (displays) ddca_free_display_info_list(displays);
    return monitors;
}

DdcutilMonitorBus::Open* DdcutilMonitorBus::open(const QString& monitorId) { return m_open.value(monitorId); }

std::optional<int> DdcutilMonitorBus::get(const QString& monitorId, quint8 feature) {
    Open* o = open(monitorId);
    if (!o) return std::nullopt;
    DDCA_Non_Table_Vcp_Value value{};
    const DDCA_Status status = ddca_get_non_table_vcp_value(o->handle, feature, &value);
    if (status != 0) {
        qCWarning(lcDdc, "Reading VCP 0x%02x of %s failed: %s", feature, qUtf8Printable(monitorId), qUtf8Printable(statusText(status)));
        return std::nullopt;
    }
    return (value.sh << 8) | value.sl;
}

bool DdcutilMonitorBus::set(const QString& monitorId, quint8 feature, int value) {
    Open* o = open(monitorId);
    if (!o) return false;
    const DDCA_Status status = ddca_set_non_table_vcp_value(o->handle, feature, quint8(value >> 8), quint8(value & 0xff));
    if (status != 0) {
        qCWarning(lcDdc, "Writing VCP 0x%02x of %s failed: %s", feature, qUtf8Printable(monitorId), qUtf8Printable(statusText(status)));
        return false;
    }
    return true;
}

MonitorBus* quorlinCreateMonitorBus() { return new DdcutilMonitorBus; }
