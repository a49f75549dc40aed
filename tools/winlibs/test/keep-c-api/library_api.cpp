// The fixture library's C API. alFixtureValue(1) is 13 while the library
// reaches only its own al::Scale (10) and al::Offset (3), which the program
// defines too with other bodies.
namespace al {

int Scale(int value);

// Never inlined nor cloned: every call goes through its name, as a call the
// compiler does not inline does.
[[gnu::noipa]] inline int Offset() { return 3; }

struct Failure {
  int code;
};

[[gnu::noipa]] void Fail(int code) { throw Failure{code}; }

}  // namespace al

extern "C" int alFixtureValue(int value) {
  try {
    al::Fail(al::Scale(value));
  } catch (const al::Failure& failure) {
    return failure.code + al::Offset();
  }
  return -1;
}
