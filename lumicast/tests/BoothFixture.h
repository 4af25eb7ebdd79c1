// A fresh account for each test: no settings, no Documents folder (a new
// account has none), message boxes recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>

#include "app/Messages.h"
#include "settings/settingsStore.h"
#include "win/paths.h"
#include "testsupport/Waiting.h"

// Prepares a clean state for booth tests and takes over the message boxes. The hook set in SetUp
// notes a box as title/text and answers with answerOpen; it captures the fixture, so TearDown
// removes it before the fixture goes. Spin and WaitFor run the Qt event loop from inside a test
// body, which lets timers and queued calls be handled there.
class BoothTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settingsStore()->clear();
    settingsStore()->sync();
    QDir(Documents()).removeRecursively();
    boxes.clear();
    lumicast::SetBoxHook({[this](const QString& title, const QString& text) {
      boxes << title + "/" + text;
      return answerOpen;
    }});
  }
  void TearDown() override { lumicast::SetBoxHook({}); }

  static QString Documents() { return QString::fromStdString(win::DocumentsFolder()); }
  static void Spin(int ms = 0) {
    QElapsedTimer t;
    t.start();
    // Runs one round of events even when ms is 0.
    do QApplication::processEvents(QEventLoop::AllEvents, 5);
    while (t.elapsed() < ms);
  }
  static bool WaitFor(const std::function<bool()>& done, int ms = testsupport::kHangLimitMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
  }

  QStringList boxes;
  bool answerOpen = false;
};
