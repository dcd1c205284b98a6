/*
 * Keeps the picture in a texture whose storage is either SFML's or, after create() has respecified
 * it through OpenGL, in BGRA order. The order create() settles on decides which upload path
 * update() takes and whether draw() may use the copy shader. Texture and shader are made in
 * create() and live until release(), the shader surviving further successful calls of create().
 */
#include "render/PictureTexture.h"

#include <SFML/OpenGL.hpp>

#include "render/GraphicsCompat.h"

namespace qw {

namespace {

// Reads the texel and nothing else: what the rasteriser takes for a copy.
const char COPY_SHADER[] =
    "uniform sampler2D picture;\n"
    "void main() { gl_FragColor = texture2D(picture, gl_TexCoord[0].xy); }\n";

// Binds `texture` for the lifetime of the object, then binds again what was.
class BoundTexture {
 public:
  // Needs an active OpenGL context, so both users call setActive() first.
  explicit BoundTexture(const sf::Texture& texture) {
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_previous);
    glBindTexture(GL_TEXTURE_2D, texture.getNativeHandle());
  }
  ~BoundTexture() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_previous)); }
  BoundTexture(const BoundTexture&) = delete;
  BoundTexture& operator=(const BoundTexture&) = delete;

 private:
  GLint m_previous = 0;
};

}  // namespace

PictureTexture::PictureTexture() = default;

PictureTexture::~PictureTexture() = default;

// Only a bad size or a refused texture gives false. A missing shader or context falls back to Rgba
// and still returns true, so the order has to be read from getOrder() afterwards.
bool PictureTexture::create(sf::RenderTarget& target, int width, int height, bool window_order) {
  m_p_texture.reset();
  m_width = m_height = 0;
  m_order = PixelOrder::Rgba;
  if (width <= 0 || height <= 0)
    return false;
  m_p_texture = std::make_unique<sf::Texture>();
  if (!makeTexture(*m_p_texture, sf::Vector2u(static_cast<unsigned int>(width),
                                              static_cast<unsigned int>(height)))) {
    release();
    return false;
  }
  m_width = width;
  m_height = height;
  m_order = PixelOrder::Rgba;
  if (!window_order || !sf::Shader::isAvailable())
    return true;
  if (m_p_copy == nullptr) {  // compiled once, kept while the window stays
    m_p_copy = std::make_unique<sf::Shader>();
    // A failed compilation is not remembered: the next create() that asks for the window's order
    // tries again.
    if (!m_p_copy->loadFromMemory(COPY_SHADER, sf::Shader::Type::Fragment)) {
      m_p_copy.reset();
      return true;
    }
    // CurrentTexture stands for whichever texture the draw's states carry, so the kept shader
    // stays valid when m_p_texture is replaced.
    m_p_copy->setUniform("picture", sf::Shader::CurrentTexture);
  }
  if (!target.setActive(true))
    return true;
  // The same texture given storage of the window's order (its sampling, no
  // filtering and clamped, stays as SFML set it).
  const BoundTexture bound(*m_p_texture);
  // The null pointer allocates storage without filling it: the contents are undefined until
  // update() has written the rows.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  m_order = PixelOrder::Bgra;
  return true;
}

void PictureTexture::release() {
  m_p_copy.reset();
  m_p_texture.reset();
  m_width = m_height = 0;
  m_order = PixelOrder::Rgba;
}

void PictureTexture::update(sf::RenderTarget& target, const std::uint32_t* pixels, int y0,
                            int rows) {
  if (m_p_texture == nullptr || rows <= 0)
    return;
  if (m_order == PixelOrder::Rgba) {
    updateTexture(*m_p_texture, reinterpret_cast<const std::uint8_t*>(pixels),
                  {0, y0, m_width, rows});
    return;
  }
  if (!target.setActive(true))
    return;
  const BoundTexture bound(*m_p_texture);
  // The data is read from the start of `pixels`, which therefore points at row y0 and not at the
  // top of the picture.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, m_width, rows, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
}

bool PictureTexture::draw(sf::RenderTarget& target, bool blend) {
  if (m_p_texture == nullptr)
    return false;
  const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
  const sf::Color white = sf::Color::White;
  // SFML takes texture coordinates in pixels here, so equal positions and coordinates map one
  // texel to each unit of the view.
  const sf::Vertex quad[6] = {{{0, 0}, white, {0, 0}}, {{w, 0}, white, {w, 0}},
                              {{0, h}, white, {0, h}}, {{0, h}, white, {0, h}},
                              {{w, 0}, white, {w, 0}}, {{w, h}, white, {w, h}}};
  sf::RenderStates states(blend ? sf::BlendAlpha : sf::BlendNone);
  states.texture = m_p_texture.get();
  // Bgra is set only once the shader has compiled, so m_p_copy is not null when this holds. A
  // blended draw goes without the shader in either order.
  const bool copies = !blend && m_order == PixelOrder::Bgra;
  if (copies)
    states.shader = m_p_copy.get();
  target.draw(quad, 6, sf::PrimitiveType::Triangles, states);
  return copies;
}

}  // namespace qw
