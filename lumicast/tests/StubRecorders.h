// Stand-ins for the runtime's recorder and the screen recorder that log
// their calls, keep the records they were given and fail when told.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <cstring>
#include <string>
#include <vector>

#include "recording/RecordingCalls.h"

// The constructor installs two tables of plain function pointers, one for the camera recorder and
// one for the screen recorder. Their entries reach the live object through Self(), and most add a
// line to calls or grabCalls and return a result that the test can set. Parameter records are kept
// as raw bytes, for Int32At and PathOf to read. Both tables share one Self(), so one object may be
// alive at a time.
struct StubRecorders {
  // ---- camera recorder ----
  int initResult = 0;
  // Serves as the recorder's handle: a caller that passes it on to start is logged as "start 7".
  int createResult = 7;
  int preCapResult = 0;
  int startResult = 0;
  int stopResult = 0;
  std::vector<std::string> microphones{"Mic One"};
  QStringList calls;
  std::vector<unsigned char> videoRecord;  // the last VideoCaptureParams, byte for byte
  int focusAutomatic = 0;
  // ---- screen recorder ----
  int grabPreCapResult = 0;
  int grabStartResult = 0;
  int grabStopResult = 0;
  std::vector<unsigned char> screenRecord;
  std::string grabError;  // the screen recorder's reason for a failure
  QStringList grabCalls;

  // Every result succeeds again and the logs are empty.
  void Reset() {
    initResult = preCapResult = startResult = stopResult = 0;
    grabPreCapResult = grabStartResult = grabStopResult = 0;
    grabError.clear();
    createResult = 7;
    microphones = {"Mic One"};
    calls.clear();
    grabCalls.clear();
    videoRecord.clear();
    screenRecord.clear();
    focusAutomatic = 0;
  }

  StubRecorders() {
    // Set before the tables are installed and cleared after they are taken out, because S()
    // dereferences it.
    Self() = this;
    lumicast::SetVideoRecorder(&kVideo);
    lumicast::SetScreenGrab(&kScreen);
  }
  ~StubRecorders() {
    lumicast::SetVideoRecorder(nullptr);
    lumicast::SetScreenGrab(nullptr);
    Self() = nullptr;
  }

  // Least significant byte first: 2C 01 00 00 reads as 300 and FF FF FF FF as -1. The bytes are
  // widened to unsigned before the shifts, so a high top byte does not overflow int; at() throws
  // past the end.
  static int Int32At(const std::vector<unsigned char>& bytes, size_t offset) {
    return static_cast<int>(uint32_t{bytes.at(offset)} | uint32_t{bytes.at(offset + 1)} << 8 |
                            uint32_t{bytes.at(offset + 2)} << 16 | uint32_t{bytes.at(offset + 3)} << 24);
  }
  // Reads from the first byte up to the first zero, so the record must not be empty and must start
  // with the text.
  static std::string PathOf(const std::vector<unsigned char>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()));
  }

 private:
  static StubRecorders*& Self() {
    static StubRecorders* self = nullptr;
    return self;
  }
  static StubRecorders& S() { return *Self(); }
  static void Log(const QString& c) { S().calls << c; }

  // Entries fill the struct by position; swapping two with the same signature, such as start and
  // stop, would still compile.
  static inline const lumicast::VideoRecorderCalls kVideo = {
      [] { Log("init"); return S().initResult; },
      [] { Log("create"); return S().createResult; },
      [](int r) { Log(QString("destroy %1").arg(r)); return 0; },
      [] { return static_cast<int>(S().microphones.size()); },
      [](int i, char* buffer, int size) {
        std::strncpy(buffer, S().microphones.at(static_cast<size_t>(i)).c_str(), static_cast<size_t>(size) - 1);
        return 0;
      },
      [](int r) { Log(QString("removeAll %1").arg(r)); return 0; },
      [](int r, int d, int l, int t, int w, int h, int a, int k) {
        Log(QString("add %1 %2 %3 %4 %5 %6 %7 %8").arg(r).arg(d).arg(l).arg(t).arg(w).arg(h).arg(a).arg(k));
        return 0;
      },
      [](int r, int d, int degrees) { Log(QString("rotate %1 %2 %3").arg(r).arg(d).arg(degrees)); return 0; },
      [](int r, const VideoCaptureParams* p) {
        Log(QString("preCap %1").arg(r));
        const auto* bytes = reinterpret_cast<const unsigned char*>(p);
        // Copied, as the caller's struct may be gone by the time the test looks at it.
        S().videoRecord.assign(bytes, bytes + sizeof(VideoCaptureParams));
        // The real recorder creates the file here.
        if (S().preCapResult == 0) QFile(QString::fromUtf8(p->path)).open(QIODevice::WriteOnly);
        return S().preCapResult;
      },
      [](int r) { Log(QString("start %1").arg(r)); return S().startResult; },
      [](int r) { Log(QString("stop %1").arg(r)); return S().stopResult; },
      [](int d, int c, int w) { Log(QString("getControl %1 %2 %3").arg(d).arg(c).arg(w)); return 99; },
      [](int d, int c, int v, int a) {
        Log(QString("setControl %1 %2 %3 %4").arg(d).arg(c).arg(v).arg(a));
        if (c == 7) S().focusAutomatic = a;
        return 1;
      }};

  static void Grab(const QString& c) { S().grabCalls << c; }
  static inline const lumicast::ScreenGrabCalls kScreen = {
      [] { Grab("init"); return 0; },
      [] { Grab("create"); return 5; },
      [] { Grab("audioDevNum"); return 0; },
      [](int h, const SnapgrabParams* p) {
        Grab(QString("preCap %1").arg(h));
        const auto* bytes = reinterpret_cast<const unsigned char*>(p);
        S().screenRecord.assign(bytes, bytes + sizeof(SnapgrabParams));
        return S().grabPreCapResult;
      },
      [](int h) { Grab(QString("start %1").arg(h)); return S().grabStartResult; },
      [](int h) { Grab(QString("stop %1").arg(h)); return S().grabStopResult; },
      [](int h) { Grab(QString("destroy %1").arg(h)); return 0; },
      [](int, char* buffer, int size) {
        std::strncpy(buffer, S().grabError.c_str(), static_cast<size_t>(size) - 1);
        // strncpy adds no terminator when the text fills the space: with size 4, "abcdef" is cut
        // to "abc" and this line ends it.
        buffer[size - 1] = 0;
        return 0;
      }};
};
