#pragma once

#include "Platform/AddressBook.h"
#include "Platform/CalendarStore.h"

#include <QtGlobal>

// The entry points of the QuorlinEds module (LoadedAddressBook, LoadedCalendarStore).
extern "C" Q_DECL_EXPORT AddressBook* quorlinCreateAddressBook();
extern "C" Q_DECL_EXPORT CalendarStore* quorlinCreateCalendarStore();
