/*
 * Defines the main window interface's destructor once, outside the header.
 */
#include "app/MainWindow.h"

MainWindow::~MainWindow() = default;
