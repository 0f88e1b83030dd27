// Quor Alpha with the real person network on photos Debian ships (filled in below).
