/*
 * Creates the module's two platform objects on the heap, a new one per call, for the caller to
 * delete.
 */
#include "Platform/Linux/Eds/EdsModule.h"

#include "Platform/Linux/Eds/EdsAddressBook.h"
#include "Platform/Linux/Eds/EdsCalendarStore.h"

AddressBook* quorlinCreateAddressBook() { return new EdsAddressBook; }
CalendarStore* quorlinCreateCalendarStore() { return new EdsCalendarStore; }
