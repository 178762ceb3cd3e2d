// The precompiled Qt headers are built with this otherwise empty library and reused by every
// target of the same flavour.
