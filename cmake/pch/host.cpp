// Compiles the precompiled headers of its target; the object itself is empty.
