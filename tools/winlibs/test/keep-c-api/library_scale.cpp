// A member of its own, as in OpenAL Soft's library: the linker takes it only
// for a name that nothing before it defines.
namespace al {

int Scale(int value) { return value * 10; }

}  // namespace al
