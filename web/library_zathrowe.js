// What the browser build needs of JavaScript beyond Emscripten's own libraries: the one call of
// OpenGL's fixed pipeline its emulation lacks, and the page's side of the web platform.
mergeInto(LibraryManager.library, {
  // As glTexCoord2f, for any texture unit: the water's two layers are drawn in one pass.
  glMultiTexCoord2f__deps: ['$GLImmediate'],
  glMultiTexCoord2f: function(target, u, v) {
    GLImmediate.vertexData[GLImmediate.vertexCounter++] = u;
    GLImmediate.vertexData[GLImmediate.vertexCounter++] = v;
    GLImmediate.addRendererComponent(GLImmediate.TEXTURE0 + (target - 0x84C0 /* GL_TEXTURE0 */), 2, GLctx.FLOAT);
  },

  // The game's error words, shown by the page over the canvas.
  zathroweShowError: function(caption, text) {
    Module.zathrowe.showError(UTF8ToString(caption), UTF8ToString(text));
  },

  // The first picture is on the canvas: when, counted from the page's start; the music's files
  // are fetched from now on.
  zathroweFirstFrame: function() {
    Module.zathroweFirstFrameMs = performance.now();
    Module.zathrowe.firstFrame();
  },

  // The size of the canvas's backing store the page wants: the picture's size on the screen in
  // device pixels.
  zathroweBackingWidth: function() {
    return Module.zathrowe.backingSize().width;
  },
  zathroweBackingHeight: function() {
    return Module.zathrowe.backingSize().height;
  },

  // The loop ended because the player quit.
  zathroweGameClosed: function() {
    Module.zathrowe.closed();
  },
});
