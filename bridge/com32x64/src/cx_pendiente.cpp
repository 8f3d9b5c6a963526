// Placeholder translation unit until the modules land.
