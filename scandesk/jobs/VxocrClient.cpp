/*
 * Wraps the OCR add-on's handle-free calls; destroying a client logs first, then shuts the add-on
 * down.
 */
#include "jobs/VxocrClient.h"

#include "dialogbase/LogWriter.h"
#include "vxocr/vxocr.h"

VxocrClient::VxocrClient(LogWriter* log) : log_(log) {}

VxocrClient::~VxocrClient() {
  if (log_) log_->Printf(L"vxocrDeinitOcr");
  vxocrDeinitOcr();
}

void VxocrClient::Stop() { vxocrStopOcrDiscern_AppendMode(); }
