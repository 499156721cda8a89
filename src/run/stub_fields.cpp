#include "run/stub_fields.h"

namespace sfx {

namespace {

// The tag and the two fields, at a fixed place in the stub's image. Written into a copy of the stub
// by whatever appends an archive, and read at run time: volatile keeps the compiler from folding the
// build-time values into the code.
struct FieldsImage {
  uint8_t tag[16];
  uint8_t archiveOffset[4];
  uint8_t selfName[13];
};
__attribute__((used)) volatile FieldsImage gFieldsImage = {
    {'s', 'f', 'x', 's', 't', 'u', 'b', '-', 'f', 'i', 'e', 'l', 'd', 's', 0, 1}, {0, 0, 0, 0}, {0}};

}  // namespace

StubFields ReadStubFields() {
  StubFields fields;
  for (int i = 0; i < 4; ++i) fields.archiveOffset |= uint32_t{gFieldsImage.archiveOffset[i]} << (8 * i);
  for (int i = 0; i < 13; ++i) fields.selfName[i] = gFieldsImage.selfName[i];
  fields.selfName[12] = 0;
  return fields;
}

}  // namespace sfx
