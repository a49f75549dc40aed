// A GL library for the loader's test: one entry point among its exports and
// no context lookup, so that what the loader finds can only have come from
// the exports.
extern "C" void glFinish() {}
