// Orvalis: the demo's entry.
#include "demo.h"

int main() { return demo::Main({}); }
