// The stand-in libmex.dll has no code of its own: its exports are
// forwarders to the stand-in libmx.dll (standin_libmex.def).
