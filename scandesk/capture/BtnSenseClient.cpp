#include "capture/BtnSenseClient.h"

BtnSenseClient::BtnSenseClient() = default;
BtnSenseClient::~BtnSenseClient() = default;
