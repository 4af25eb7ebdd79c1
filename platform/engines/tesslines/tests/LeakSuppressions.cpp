// Leak-check suppressions built into the sanitised test binary, so that
// they also hold while CTest lists its tests: the process-lifetime caches
// and platform objects of Tesseract, Leptonica, fontconfig and Qt.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libtesseract\n"
         "leak:liblept\n"
         "leak:libfontconfig\n"
         "leak:libQt5Core\n"
         "leak:libQt5Gui\n"
         "leak:libqoffscreen\n";
}
