#include "jobs/CTQOnlineOcr.h"

CTQOnlineOcr::CTQOnlineOcr(QWidget*) {}
CTQOnlineOcr::~CTQOnlineOcr() = default;
