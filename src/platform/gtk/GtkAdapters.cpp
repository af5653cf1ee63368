// The GTK 3, WebKitGTK and GStreamer adapters of the ports live in this
// folder, one adapter a file.
