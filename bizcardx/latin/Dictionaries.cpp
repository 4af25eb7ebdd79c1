/*
 * Loads the Latin recognition models and the word list into global tables, all or nothing.
 * Card_LoadLatinDictionaries reads each model file whole, and Latin_BindModel checks its layout
 * field by field before the model enters its slot. A bound model copies no arrays: its pointers
 * lead into the file image it owns, so they last only as long as the slot does. A failure during a
 * load empties the slots, the count and the trie together, and latinDictLoaded becomes 1 only as
 * the final step.
 */
#include "Dictionaries.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "LetterClasses.h"
#include "ModelFile.h"
#include "WordTrie.h"
#include "win/regularfile.h"

// The first latinModelCount slots are filled without gaps, English in slot 0.
LatinModel latinModels[kLatinModelSlots];
int32_t latinModelCount = 0;
// Indexed by language code. A load clears it but FreeAll does not, so read it only while
// latinDictLoaded is 1.
uint8_t latinLangLoaded[256];
int32_t latinDictLoaded = 0;
std::unique_ptr<WordTrie> latinWordTrie;

uint8_t adaptiveCodes[kAdaptiveClasses];
uint8_t adaptiveInfo[kAdaptiveClasses][4];
int32_t adaptiveTarget = 2;

namespace {

// Builds the value byte by byte, low byte first, so p needs no alignment: 01 02 00 00 gives 513.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
int32_t ReadI32(const uint8_t* p) { return static_cast<int32_t>(ReadU32(p)); }

// Rounds up to a multiple of four: 5 gives 8, 8 stays 8.
uint64_t Pad4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

void FreeSlot(LatinModel& slot) { slot = LatinModel{}; }

void FreeAll() {
  latinDictLoaded = 0;
  for (LatinModel& slot : latinModels) FreeSlot(slot);
  latinModelCount = 0;
  latinWordTrie.reset();
}

int32_t Fail(int32_t code) {
  FreeAll();
  return code;
}

// A descriptor entry names a known code and a folder ending within its room.
bool ValidRequest(const LatinLangDesc& request) {
  if (request.count < 0 || request.count > 2) return false;
  for (int i = 0; i < request.count; ++i) {
    if (Card_DictionaryName(request.codes[i]) == nullptr) return false;
    // LoadModel's path is built from the folder as a C string, so the terminator must lie inside
    // the array.
    if (std::memchr(request.folders[i], 0, sizeof request.folders[i]) == nullptr) return false;
  }
  return true;
}

int32_t LoadModel(const std::string& path, int32_t code, int32_t slot) {
  std::FILE* f = win::OpenRegularFile(path);
  if (f == nullptr) return kLatinBadModel;
  return Latin_ReadModelFile(f, code, slot);
}

}  // namespace

// The caller keeps c within 0 to clusterCount - 1; nothing is checked here.
int32_t Latin_ClusterEnd(const LatinModel& model, int32_t c) { return ReadI32(model.clusterEnds + 4 * c); }

uint16_t Latin_ShortlistEntry(const LatinModel& model, int32_t i) {
  const uint8_t* p = model.shortlist + 2 * i;
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void Latin_ResetAdaptiveStore() {
  adaptiveTarget = 2;
  for (int j = 0; j < kAdaptiveClasses; ++j) adaptiveCodes[j] = static_cast<uint8_t>(0x21 + j);
  std::memset(adaptiveInfo, 0, sizeof adaptiveInfo);
}

// size is the file's real length and may be less than image.size(), which includes padding. The
// slot is written only after every check has passed.
int32_t Latin_BindModel(std::vector<uint8_t> image, size_t size, int32_t code, LatinModel* slot) {
  const char* expected = Card_DictionaryName(code);
  if (expected == nullptr || size < 4 || size > image.size()) return kLatinBadModel;
  const uint8_t* buffer = image.data();
  uint64_t at = 0;
  // A field of n bytes at the cursor, or null when the file ends first.
  auto take = [&](uint64_t n) -> const uint8_t* {
    // Testing n > size first keeps size - n from wrapping. With size 100 and the cursor at 90, a
    // 16-byte field fails because 90 > 84.
    if (n > size || at > size - n) return nullptr;
    const uint8_t* p = buffer + at;
    at += n;
    return p;
  };
  // Refusing negative counts here makes the later casts to unsigned sound.
  auto count = [&](int32_t* out) {
    const uint8_t* p = take(4);
    if (p == nullptr) return false;
    *out = ReadI32(p);
    return *out >= 0;
  };
  const int32_t nameLength = ReadI32(buffer);
  at = 4;
  if (nameLength <= 0) return kLatinBadNameLength;
  // The name must equal the table's, which fits its 64-byte slot.
  const size_t expectedLength = std::strlen(expected);
  if (static_cast<size_t>(nameLength) != expectedLength) return kLatinBadModel;
  // The name is padded in the file: a length of 5 takes 8 bytes and moves the cursor from 4 to 12.
  const uint8_t* name = take(Pad4(static_cast<uint64_t>(nameLength)));
  if (name == nullptr || std::memcmp(name, expected, expectedLength) != 0) return kLatinBadModel;

  LatinModel m{};
  int32_t n = 0;
  // Class numbers are 16-bit: more prototypes could not be told apart.
  if (!count(&n) || n > 32767) return kLatinBadModel;
  const uint64_t un = static_cast<uint64_t>(n);
  m.protoCount = n;
  // The three arrays follow one another; for n = 5 they take 320, 8 and 20 bytes. For n = 0 take
  // still returns a non-null pointer, so an empty set passes.
  m.prototypes = take(64 * un);
  m.protoCodes = take(Pad4(un));
  m.protoInfo = take(4 * un);
  if (m.prototypes == nullptr || m.protoCodes == nullptr || m.protoInfo == nullptr) return kLatinBadModel;
  if (!count(&m.clusterCount)) return kLatinBadModel;
  const uint64_t um = static_cast<uint64_t>(m.clusterCount);
  if (um > 0) {
    m.clusterCentres = take(64 * um);
    m.clusterEnds = take(4 * um);
    if (m.clusterCentres == nullptr || m.clusterEnds == nullptr) return kLatinBadModel;
    int32_t previous = 0;
    for (int32_t c = 0; c < m.clusterCount; ++c) {
      const int32_t end = ReadI32(m.clusterEnds + 4 * c);
      // Ends may repeat but not fall, and may reach n: for n = 10, the ends 4, 4, 10 pass, while
      // 4, 3 or an 11 fail.
      if (end < previous || end > n) return kLatinBadModel;
      previous = end;
    }
  }
  if (!count(&m.shortlistCount)) return kLatinBadModel;
  if (m.shortlistCount > 0) {
    m.shortlist = take(2 * static_cast<uint64_t>(m.shortlistCount));
    if (m.shortlist == nullptr) return kLatinBadModel;
    for (int32_t i = 0; i < m.shortlistCount; ++i)
      if (Latin_ShortlistEntry(m, i) >= n) return kLatinBadModel;
  }
  m.buffer = std::move(image);  // the fields keep pointing into the moved block
  *slot = std::move(m);
  return 0;
}

// Takes over the file and closes it on every path where it is not null.
int32_t Latin_ReadModelFile(std::FILE* file, int32_t code, int32_t slot) {
  if (file == nullptr) return kLatinBadModel;
  if (slot < 0 || slot >= kLatinModelSlots) {
    std::fclose(file);
    return kLatinBadModel;
  }
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size <= 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return kLatinBadModel;
  }
  // The old model goes before the new buffer is allocated, so the two are not held at once; a
  // later failure leaves the slot empty.
  FreeSlot(latinModels[slot]);
  std::vector<uint8_t> buffer;
  try {
    // A 10-byte file gets a 12-byte zero-filled buffer, but binding is still told 10, so padding
    // never counts as data.
    buffer.assign(Pad4(static_cast<uint64_t>(size)), 0);
  } catch (const std::bad_alloc&) {
    std::fclose(file);
    return kLatinNoMemory;
  }
  const size_t got = std::fread(buffer.data(), 1, static_cast<size_t>(size), file);
  std::fclose(file);
  if (got != static_cast<size_t>(size)) return kLatinBadModel;
  return Latin_BindModel(std::move(buffer), static_cast<size_t>(size), code, &latinModels[slot]);
}

int32_t Card_LoadLatinDictionaries(const char* directory, LatinLangDesc request) {
  if (latinDictLoaded == 0) {
    for (LatinModel& slot : latinModels) slot = LatinModel{};
    latinWordTrie.reset();
  }
  // Fail also drops a set loaded by an earlier call, even though nothing new has been read yet.
  if (directory == nullptr || !ValidRequest(request)) return Fail(kLatinBadRequest);
  Latin_SetupLetterClasses();
  std::memset(latinLangLoaded, 0, sizeof latinLangLoaded);

  const std::string folder(directory);
  // The name is appended directly to the folder, with no separator added between them.
  if (int32_t rc = LoadModel(folder + Card_DictionaryName(kLatinEnglishCode), kLatinEnglishCode, 0); rc != 0)
    return Fail(rc);
  latinLangLoaded[kLatinEnglishCode] = 1;
  latinModelCount = 1;
  for (int i = 0; i < request.count; ++i) {
    const int32_t code = request.codes[i];
    // English already sits in slot 0, so asking for it again uses no further slot.
    if (code == kLatinEnglishCode) continue;
    const std::string path = std::string(request.folders[i]) + Card_DictionaryName(code);
    // latinModelCount is the next free slot and advances only after a successful load.
    if (int32_t rc = LoadModel(path, code, latinModelCount); rc != 0) return Fail(rc);
    latinLangLoaded[code] = 1;
    ++latinModelCount;
  }
  // An earlier load may have filled more slots: after three models, a load of English alone frees
  // slots 1 and up.
  for (int s = latinModelCount; s < kLatinModelSlots; ++s) FreeSlot(latinModels[s]);
  Latin_ResetAdaptiveStore();

  latinWordTrie = std::make_unique<WordTrie>();
  const std::string words = folder + Card_DictionaryName(kLatinWordListCode);
  if (Latin_LoadWordTrie(words.c_str(), latinWordTrie.get()) != 0) return Fail(kLatinBadWordList);
  latinDictLoaded = 1;
  return 0;
}

void Card_FreeLatinDictionaries() { FreeAll(); }
