#include "Support/UhidM801.h"

#include <QFile>

#include <linux/input.h>
#include <linux/uhid.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Consumer page, Consumer Control application collection with two vendor feature reports.
const unsigned char descriptor[] = {
    0x05, 0x0C,       // usage page: consumer
    0x09, 0x01,       // usage: consumer control
    0xA1, 0x01,       // collection: application
    0x15, 0x00,       //   logical minimum 0
    0x26, 0xFF, 0x00, //   logical maximum 255
    0x75, 0x08,       //   report size 8
    0x85, 0x02,       //   report id 2
    0x95, 0x0F,       //   report count 15
    0x09, 0x00,       //   usage: unassigned
    0xB1, 0x02,       //   feature: data, variable, absolute
    0x85, 0x03,       //   report id 3
    0x95, 0x3F,       //   report count 63
    0x09, 0x00,       //   usage: unassigned
    0xB1, 0x02,       //   feature
    0x85, 0x04,       //   report id 4: a consumer key input, as the real mouse has
    0x95, 0x01,       //   report count 1
    0x09, 0xE9,       //   usage: volume up
    0x81, 0x02,       //   input
    0xC0,             // end collection
};

bool send(int fd, const uhid_event& event) { return ::write(fd, &event, sizeof event) == ssize_t(sizeof event); }

} // namespace

UhidM801::UhidM801(FakeM801 mouse) : m_mouse(std::move(mouse)) {}

UhidM801::~UhidM801() { stop(); }

bool UhidM801::available() { return ::access("/dev/uhid", R_OK | W_OK) == 0; }

bool UhidM801::start(QString* error) {
    m_fd = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        if (error) *error = QStringLiteral("/dev/uhid: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    uhid_event create{};
    create.type = UHID_CREATE2;
    std::strncpy(reinterpret_cast<char*>(create.u.create2.name), "Quorlin test M801", sizeof create.u.create2.name - 1);
    create.u.create2.rd_size = sizeof descriptor;
    create.u.create2.bus = BUS_USB;
    create.u.create2.vendor = 0x04D9;
    create.u.create2.product = 0xFC58;
    std::memcpy(create.u.create2.rd_data, descriptor, sizeof descriptor);
    if (!send(m_fd, create)) {
        if (error) *error = QStringLiteral("UHID_CREATE2: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_running = true;
    m_thread = std::thread([this] { serve(); });
    return true;
}

void UhidM801::stop() {
    if (!m_running.exchange(false)) return;
    m_thread.join();
    uhid_event destroy{};
    destroy.type = UHID_DESTROY;
    send(m_fd, destroy);
    ::close(m_fd);
    m_fd = -1;
}

// The kernel's feature-report requests, answered from the fake mouse; report id first in both directions.
void UhidM801::serve() {
    while (m_running) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        uhid_event event{};
        if (::read(m_fd, &event, sizeof event) <= 0) continue;
        uhid_event reply{};
        if (event.type == UHID_GET_REPORT) {
            reply.type = UHID_GET_REPORT_REPLY;
            reply.u.get_report_reply.id = event.u.get_report.id;
            QByteArray buffer(event.u.get_report.rnum == 3 ? 64 : 16, '\0');
            buffer[0] = char(event.u.get_report.rnum);
            buffer[1] = char(0xF2);
            const auto answered = m_mouse.answer(buffer);
            reply.u.get_report_reply.err = answered ? 0 : EIO;
            const int size = answered ? *answered : 0;
            reply.u.get_report_reply.size = quint16(size);
            std::memcpy(reply.u.get_report_reply.data, buffer.constData(), size_t(size));
            send(m_fd, reply);
        } else if (event.type == UHID_SET_REPORT) {
            reply.type = UHID_SET_REPORT_REPLY;
            reply.u.set_report_reply.id = event.u.set_report.id;
            const QByteArray report(reinterpret_cast<const char*>(event.u.set_report.data), event.u.set_report.size);
            reply.u.set_report_reply.err = m_mouse.receive(report) ? 0 : EIO;
            send(m_fd, reply);
        }
    }
}
