// Carries the shared precompiled header; contains no code.
