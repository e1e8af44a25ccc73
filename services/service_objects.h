// The application server's service objects that batch jobs create by class
// identifier: the tally service (which answers GetSysInfo, the company's system
// information), the checking service, the transaction manager, and the
// variable manager that the second build of the plug-in asks for the system
// information instead (the same GetSysInfo). The services
// library hands them out through its one export, QrvCreateObject.
//
// Objects are owned by the caller of CreateServiceObject and used on the
// thread that created them.
#ifndef QRV_SERVICES_SERVICE_OBJECTS_H_
#define QRV_SERVICES_SERVICE_OBJECTS_H_

#include <memory>
#include <string>

#include "platform/automation.h"
#include "platform/service_ids.h"
#include "platform/variant.h"

namespace qrv::services {

// A new object for the class identifier (compared without regard to ASCII
// case), or nullptr when this library does not serve it.
std::unique_ptr<AutomationObject> CreateServiceObject(const std::string& prog_id);

// The system information of a company from the main database of the server
// profile: Empty when table CMSSY has no row for the company, else a 0..1 by
// 0..n-1 array whose row 0 holds the item names (SY002, ascending) and row 1
// the matching values (SY003 as text, "" for null). Raises qrv::Exception
// naming the cause when the profile cannot be read or the database fails.
Variant ReadSysInfo(const std::string& company_id);

}  // namespace qrv::services

#endif  // QRV_SERVICES_SERVICE_OBJECTS_H_
